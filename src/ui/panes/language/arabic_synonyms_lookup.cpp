#include "ui/panes/language/arabic_synonyms_lookup.h"

#include "base/arabic_letters.h"
#include "base/chan.h"
#include "base/log.h"
#include "base/resource_dir.h"
#include "base/thread.h"
#include "engine/cmd/review/arabic_synonyms.h"
#include "ui/panes/irab_view.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <set>

namespace calvera::ui {
namespace {

constexpr std::size_t kJobQueue = 32;
// Where the installed program keeps the dictionary's databases, below its resource folder.
constexpr std::string_view kMeaningsFolder = "dictionaries/arabic-readings/db";
// Longer texts are no word the databases could hold.
constexpr std::size_t kMaxWordBytes = 512;

struct Job {
    std::string word;
    std::string folder;
    std::string pack;
    std::uint64_t epoch = 0;
};

struct Lookups {
    std::mutex mutex;
    std::map<std::string, ArabicSynonymsAnswer, std::less<>> answers;
    std::set<std::string, std::less<>> asked;
    std::optional<std::string> folder_override;
    std::uint64_t epoch = 0;  // grows when the folder changes: answers of an older one are dropped
    std::optional<base::chan::Sender<Job>> jobs;
    bool worker_failed = false;
};

// Never destroyed: the detached worker may still use it while the program ends.
Lookups& lookups()
{
    static Lookups* const instance = new Lookups;
    return *instance;
}

std::string folder_of(const Lookups& l)
{
    if (l.folder_override)
        return *l.folder_override;
    const std::optional<std::string> resources = base::current_resource_dir();
    return resources ? (std::filesystem::path(*resources) / kMeaningsFolder).string() : std::string();
}

void worker(base::chan::Receiver<Job> jobs)
{
    std::string open_folder, open_pack;
    std::unique_ptr<engine::ArabicSynonyms> synonyms;
    bool tried = false;
    while (std::optional<Job> job = jobs.recv()) {
        // Opened once for each folder and pack: a failed open is not tried again for every word.
        if (!tried || job->folder != open_folder || job->pack != open_pack) {
            tried = true;
            open_folder = job->folder;
            open_pack = job->pack;
            synonyms.reset();
            if (auto grammar = engine::IrabGrammar::open(job->pack)) {
                const std::filesystem::path folder(job->folder);
                if (auto opened = engine::ArabicSynonyms::open((folder / "meanings.db").string(),
                                                               (folder / "synonyms.db").string(), std::move(*grammar)))
                    synonyms = std::move(*opened);
                else
                    base::log::warn("calvera_ui::synonyms", "Arabic synonyms unavailable: " + opened.error());
            }
        }
        ArabicSynonymsAnswer answer{true, false, {}, {}};
        if (synonyms) {
            answer.words = synonyms->lookup(job->word);
            answer.meanings = synonyms->meanings(job->word);
        }
        std::lock_guard lock(lookups().mutex);
        Lookups& l = lookups();
        if (job->epoch != l.epoch)
            continue;
        if (l.answers.size() >= kArabicSynonymAnswersKept) {
            l.answers.clear();
            l.asked.clear();
        }
        l.asked.erase(job->word);
        l.answers.insert_or_assign(std::move(job->word), std::move(answer));
    }
}

// With the lookups locked.
bool offer(Lookups& l, Job job)
{
    if (!l.jobs && !l.worker_failed) {
        auto channel = base::chan::bounded<Job>(kJobQueue);
        // The thread's body must be copyable, and a receiver is not.
        auto receiver = std::make_shared<base::chan::Receiver<Job>>(std::move(channel.receiver));
        if (base::spawn_thread("nv-synonyms", [receiver] { worker(std::move(*receiver)); }))
            l.jobs = std::move(channel.sender);
        else
            l.worker_failed = true;
    }
    return l.jobs && l.jobs->try_send(std::move(job));
}

}

void set_arabic_synonyms_folder(std::optional<std::string> folder)
{
    std::lock_guard lock(lookups().mutex);
    Lookups& l = lookups();
    l.folder_override = std::move(folder);
    ++l.epoch;
    l.answers.clear();
    l.asked.clear();
}

ArabicSynonymsAnswer arabic_synonyms(std::string_view word)
{
    if (word.empty() || word.size() > kMaxWordBytes || !base::has_arabic_letter(word))
        return {true, false, {}, {}};
    const std::string pack = irab_grammar_pack();
    std::lock_guard lock(lookups().mutex);
    Lookups& l = lookups();
    if (const auto found = l.answers.find(word); found != l.answers.end())
        return found->second;
    if (!l.asked.contains(word)) {
        // A full queue or no worker: nothing is asked now, and a later frame asks again.
        if (offer(l, Job{std::string(word), folder_of(l), pack, l.epoch}))
            l.asked.insert(std::string(word));
        else if (!l.jobs)
            return {true, true, {}, {}};
    }
    return {false, false, {}, {}};
}

}
