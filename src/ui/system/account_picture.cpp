/*
 * Turns image bytes into a 128 × 128 RGBA square and its PNG form, keeps that PNG in a settings
 * folder, and runs the file work on a worker thread. Loading and choosing share one path:
 * `read_limited` bounds the bytes, then `normalize_account_picture` checks and resamples them
 * through `taps` and `cover_square`; choosing adds `store_account_picture`. A step that fails
 * hands back a failure kind, which `failed` wraps as the outcome. The outcome reaches the caller
 * through a one-slot channel that `poll_account_picture` empties.
 */
#include "ui/system/account_picture.h"

#include "base/files.h"
#include "base/thread.h"
#include "render/picture.h"
#include "render/pixmap.h"
#include "ui/i18n/i18n.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <system_error>

namespace calvera::ui {

namespace {

namespace fs = std::filesystem;
using Failure = AccountPictureFailure;

constexpr double kLobes = 3;

// The Lanczos kernel sinc(x) · sinc(x / 3), with its two denominators multiplied out. It is 1 at
// zero, 0 at the other whole numbers and negative between 1 and 2, which is why filtered values
// can overshoot their input range.
double lanczos(double x)
{
    x = std::abs(x);
    // The quotient below would be 0 / 0 at zero, so its limit is returned instead.
    if (x < 1e-9)
        return 1;
    if (x >= kLobes)
        return 0;
    const double px = std::numbers::pi * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// The weights of one output sample over the source samples, for a source scaled by `scale` and
// read from `offset` (both in source units). Downscaling widens the filter by the factor, so every
// source sample counts and nothing aliases.
struct Tap {
    std::int64_t first = 0;
    std::vector<double> weights;
};

// Works on one axis. With 512 samples scaled by 0.25 to 128, `widen` is 4 and `support` 12; output
// 0 is centred at 0.5 / 0.25 - 0.5 = 1.5, so its range -11 to 14 is cut to 0 to 14. When
// enlarging, `widen` stays 1 and the kernel reaches three samples to each side.
std::vector<Tap> taps(std::uint32_t source, std::uint32_t target, double scale, double offset)
{
    const double widen = std::max(1.0, 1.0 / scale);
    const double support = kLobes * widen;
    std::vector<Tap> out(target);
    for (std::uint32_t i = 0; i < target; ++i) {
        // Sample s has its middle at s + 0.5, so half a sample is added before scaling and taken
        // off after; without both the picture would shift.
        const double centre = (i + 0.5) / scale + offset - 0.5;
        const auto first = static_cast<std::int64_t>(std::floor(centre - support));
        const auto last = static_cast<std::int64_t>(std::ceil(centre + support));
        Tap& tap = out[i];
        tap.first = std::max<std::int64_t>(first, 0);
        double total = 0;
        for (std::int64_t s = tap.first; s <= last && s < static_cast<std::int64_t>(source); ++s) {
            const double w = lanczos((static_cast<double>(s) - centre) / widen);
            tap.weights.push_back(w);
            total += w;
        }
        // Sampled weights, above all those cut off at an edge, do not sum to exactly 1; dividing
        // by the total keeps a flat colour flat up to the border.
        if (total != 0)
            for (double& w : tap.weights)
                w /= total;
    }
    return out;
}

// Covers the target square with the picture, keeping its proportions, and keeps the centre.
// Colours are filtered premultiplied, so transparent pixels lend no colour to their neighbours.
std::vector<std::uint8_t> cover_square(const render::DecodedPicture& picture, std::uint32_t side)
{
    const std::uint32_t w = picture.width, h = picture.height;
    // The larger ratio makes the shorter side fit and the longer one overhang. For 640 × 480, 128
    // / 480 wins over 128 / 640, the square spans 480 source units, `off_x` is (640 - 480) / 2 =
    // 80 and `off_y` is 0.
    const double scale = std::max(static_cast<double>(side) / w, static_cast<double>(side) / h);
    const double off_x = (w - side / scale) / 2, off_y = (h - side / scale) / 2;
    const std::vector<Tap> across = taps(w, side, scale, off_x), down = taps(h, side, scale, off_y);

    std::vector<double> rows(static_cast<std::size_t>(h) * side * 4);
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint8_t* src = picture.rgba.data() + static_cast<std::size_t>(y) * w * 4;
        for (std::uint32_t x = 0; x < side; ++x) {
            double acc[4] = {0, 0, 0, 0};
            const Tap& tap = across[x];
            for (std::size_t k = 0; k < tap.weights.size(); ++k) {
                const std::uint8_t* p = src + (tap.first + static_cast<std::int64_t>(k)) * 4;
                const double a = p[3] / 255.0;
                for (int c = 0; c < 3; ++c)
                    acc[c] += tap.weights[k] * p[c] * a;
                acc[3] += tap.weights[k] * p[3];
            }
            std::copy(acc, acc + 4, rows.begin() + (static_cast<std::size_t>(y) * side + x) * 4);
        }
    }
    std::vector<std::uint8_t> out(static_cast<std::size_t>(side) * side * 4);
    for (std::uint32_t y = 0; y < side; ++y) {
        const Tap& tap = down[y];
        for (std::uint32_t x = 0; x < side; ++x) {
            double acc[4] = {0, 0, 0, 0};
            for (std::size_t k = 0; k < tap.weights.size(); ++k) {
                const double* p = rows.data() + ((tap.first + static_cast<std::int64_t>(k)) * side + x) * 4;
                for (int c = 0; c < 4; ++c)
                    acc[c] += tap.weights[k] * p[c];
            }
            const double alpha = std::clamp(acc[3], 0.0, 255.0);
            std::uint8_t* q = out.data() + (static_cast<std::size_t>(y) * side + x) * 4;
            for (int c = 0; c < 3; ++c) {
                // Undoes the premultiplying: red 255 at alpha 128 was summed as 128, and 128 /
                // (128 / 255) gives 255 back. At alpha 0 there is no colour to recover, so 0 is
                // stored.
                const double straight = alpha > 0 ? acc[c] / (alpha / 255.0) : 0;
                q[c] = static_cast<std::uint8_t>(std::lround(std::clamp(straight, 0.0, 255.0)));
            }
            q[3] = static_cast<std::uint8_t>(std::lround(alpha));
        }
    }
    return out;
}

std::string picture_path(std::string_view folder) { return (fs::path(folder) / kAccountPictureFile).string(); }

// A read refused for its size or for not being a regular file is "too large"; anything else could
// not be read.
std::variant<std::vector<std::uint8_t>, Failure> read_limited(const std::string& path, std::uint64_t limit)
{
    auto bytes = base::read_file_limited(path, limit, "account picture");
    if (bytes)
        return std::move(*bytes);
    const base::FileErrorKind kind = bytes.error().kind();
    if (kind == base::FileErrorKind::TooLarge || kind == base::FileErrorKind::NotAFile)
        return Failure::TooLarge;
    return Failure::Unreadable;
}

AccountPictureOutcome failed(Failure kind) { return {AccountPictureOutcome::Failed{kind}}; }

// The temporary file is named after the process, made exclusively and flushed before the rename,
// so a reader finds the old picture or the new one, never a part of either.
bool store_account_picture(std::string_view folder, std::span<const std::uint8_t> png)
{
    std::error_code ec;
    fs::create_directories(fs::path(folder), ec);
    if (ec)
        return false;
    // The temporary file sits in the target's own folder, because `rename` replaces a file in one
    // step only within one file system.
    const std::string temp = (fs::path(folder) / (".local-avatar." + std::to_string(::getpid()) + ".png")).string();
    // `O_EXCL` makes the open fail when the name already exists. The return then comes before the
    // `unlink` below, so a file this call did not create is left alone.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return false;
    bool ok = base::write_all(fd, png);
    while (ok && ::fsync(fd) != 0) {
        if (errno != EINTR)
            ok = false;
    }
    // `close` stands first so that the descriptor is released even after a failed write; its own
    // error also counts as a failed save.
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), picture_path(folder).c_str()) == 0)
        return true;
    (void)::unlink(temp.c_str());
    return false;
}

}

std::string_view account_picture_message(AccountPictureFailure failure)
{
    switch (failure) {
    case Failure::TooLarge:
        return tr_noop("The account picture is too large.");
    case Failure::UnsupportedFormat:
        return tr_noop("Choose a PNG, JPEG or WebP account picture.");
    case Failure::Unreadable:
        return tr_noop("The account picture could not be loaded.");
    case Failure::NotSaved:
        break;
    }
    return tr_noop("The account picture could not be saved.");
}

// The checks go by byte count, format and pixel size before any decoding, so a picture with a side
// of 4097 is refused without being unpacked, while 4096 passes.
std::variant<NormalizedPicture, AccountPictureFailure> normalize_account_picture(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > kAccountPictureChosenLimit)
        return Failure::TooLarge;
    const auto format = render::picture_format(bytes);
    if (!format || (*format != render::PictureFormat::Png && *format != render::PictureFormat::Jpeg &&
                    *format != render::PictureFormat::WebP))
        return Failure::UnsupportedFormat;
    const auto size = render::picture_pixel_size(bytes);
    if (!size)
        return Failure::Unreadable;
    if (size->width == 0 || size->height == 0 || size->width > kAccountPictureMaxSourceSide ||
        size->height > kAccountPictureMaxSourceSide)
        return Failure::TooLarge;
    render::DecodeLimits limits;
    limits.max_side = kAccountPictureMaxSourceSide;
    const auto decoded = render::decode_picture(bytes, limits);
    // `cover_square` divides by both sides and indexes `rgba` without checks of its own, so the
    // buffer must hold exactly four bytes for each pixel.
    if (!decoded || decoded->width == 0 || decoded->height == 0 ||
        decoded->rgba.size() != static_cast<std::size_t>(decoded->width) * decoded->height * 4)
        return Failure::Unreadable;
    NormalizedPicture out;
    out.rgba = cover_square(*decoded, kAccountPictureSide);
    out.png = render::encode_png_straight(out.rgba, kAccountPictureSide, kAccountPictureSide);
    if (out.png.empty())
        return Failure::Unreadable;
    // The raw square is 128 × 128 × 4 = 65536 bytes, half of this limit. `load_account_picture`
    // reads no more than the same limit, so a larger PNG could be saved but not loaded again.
    if (out.png.size() > kAccountPictureStoredLimit)
        return Failure::TooLarge;
    return out;
}

// Normalises the stored file like a chosen one, so a file of another size still comes out as 128 ×
// 128. For a stored square the scale is 1 and each centre falls on a sample, where the neighbours
// weigh 0, so loading does not blur it again.
AccountPictureOutcome load_account_picture(std::string_view folder)
{
    const std::string path = picture_path(folder);
    std::error_code ec;
    (void)fs::status(path, ec);
    // A missing file is the ordinary state of having no picture, not a failure.
    if (ec)
        return ec == std::errc::no_such_file_or_directory ? AccountPictureOutcome{AccountPictureOutcome::Cleared{}}
                                                          : failed(Failure::Unreadable);
    auto bytes = read_limited(path, kAccountPictureStoredLimit);
    if (auto* kind = std::get_if<Failure>(&bytes))
        return failed(*kind);
    auto normalized = normalize_account_picture(std::get<std::vector<std::uint8_t>>(bytes));
    if (auto* kind = std::get_if<Failure>(&normalized))
        return failed(*kind);
    return {AccountPictureOutcome::Loaded{std::move(std::get<NormalizedPicture>(normalized).rgba)}};
}

// The stored picture is replaced only in the last step, so cancelling, a refused file or a failed
// save leaves the earlier one in place.
AccountPictureOutcome choose_account_picture(std::string_view folder, const std::optional<std::string>& chosen)
{
    if (!chosen)
        return {AccountPictureOutcome::Cancelled{}};
    auto bytes = read_limited(*chosen, kAccountPictureChosenLimit);
    if (auto* kind = std::get_if<Failure>(&bytes))
        return failed(*kind);
    auto normalized = normalize_account_picture(std::get<std::vector<std::uint8_t>>(bytes));
    if (auto* kind = std::get_if<Failure>(&normalized))
        return failed(*kind);
    NormalizedPicture& picture = std::get<NormalizedPicture>(normalized);
    if (!store_account_picture(folder, picture.png))
        return failed(Failure::NotSaved);
    return {AccountPictureOutcome::Loaded{std::move(picture.rgba)}};
}

AccountPictureOutcome remove_account_picture(std::string_view folder)
{
    // A file that is already gone counts as removed.
    if (::unlink(picture_path(folder).c_str()) == 0 || errno == ENOENT)
        return {AccountPictureOutcome::Cleared{}};
    return failed(Failure::NotSaved);
}

AccountPictureReceiver start_account_picture_job(AccountPictureJob job, std::string folder,
                                                 std::function<std::optional<std::string>()> chooser,
                                                 std::function<void()> repaint)
{
    auto [sender, receiver] = base::chan::bounded<AccountPictureOutcome>(1);
    const bool started = base::spawn_thread(
        std::string(kAccountPictureThread),
        [job, folder = std::move(folder), chooser = std::move(chooser), repaint = std::move(repaint),
         sender = std::move(sender)]() mutable {
            AccountPictureOutcome outcome;
            switch (job) {
            case AccountPictureJob::Load:
                outcome = load_account_picture(folder);
                break;
            case AccountPictureJob::Choose:
                outcome = choose_account_picture(folder, chooser ? chooser() : std::nullopt);
                break;
            case AccountPictureJob::Remove:
                outcome = remove_account_picture(folder);
                break;
            }
            (void)sender.send(std::move(outcome));
            // The sender is dropped after the outcome is queued and before `repaint`, so the
            // drawing it asks for already finds the outcome.
            sender.reset();
            if (repaint)
                repaint();
        });
    // Without a thread the sender went with the refused body, so the receiver reads as
    // disconnected and the poll reports the job as not saved.
    (void)started;
    // A name from a structured binding is not moved implicitly on return, so the move is spelled
    // out.
    return std::move(receiver);
}

std::optional<AccountPictureOutcome> poll_account_picture(std::optional<AccountPictureReceiver>& receiver)
{
    if (!receiver)
        return std::nullopt;
    auto got = receiver->try_recv();
    if (got.status == base::chan::RecvStatus::Empty)
        return std::nullopt;
    // The job is over here, with or without an outcome. Dropping the receiver delivers an outcome
    // only once and lets callers read a held receiver as a running job.
    receiver.reset();
    if (got.status == base::chan::RecvStatus::Ok && got.value)
        return std::move(*got.value);
    return failed(Failure::NotSaved);
}

}
