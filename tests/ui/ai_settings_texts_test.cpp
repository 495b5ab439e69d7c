// The AI settings show the shared settings component's failures and notices by their English text,
// translated when drawn; every complete catalogue must hold each of them, or the Arabic page would
// switch to English exactly when something went wrong.

#include "ai-config/agents_panel.h"
#include "ai-config/errors.h"
#include "ai-config/key_vault.h"
#include "ai-config/providers.h"
#include "ui/i18n/i18n.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace calvera::ui {
namespace {

// Gathers the English texts into a set, so a text shared by several errors or contexts is looked
// up once per catalogue.
std::set<std::string> ai_settings_messages()
{
    std::set<std::string> texts;
    // Empty texts are skipped, since a value without a message has nothing to translate.
    const auto add = [&](std::string_view text) {
        if (!text.empty())
            texts.insert(std::string(text));
    };
    // The index is cast straight to the enum, so this covers every value only while they run from
    // zero without gaps and the count keeps up with them.
    for (std::size_t i = 0; i < ai::kAiConfigErrorCount; ++i)
        add(ai::message(static_cast<ai::AiConfigError>(i)));
    for (std::size_t i = 0; i < ai::kAiRequestErrorCount; ++i) {
        add(ai::message(static_cast<ai::AiRequestError>(i), ai::RequestContext::ConnectionTest));
        add(ai::message(static_cast<ai::AiRequestError>(i), ai::RequestContext::Translation));
    }
    for (std::size_t i = 0; i < ai::kCatalogErrorCount; ++i)
        add(ai::message(static_cast<ai::CatalogError>(i)));
    // These values are listed by hand, unlike the counted enums above. A new one must be added
    // here, or its text goes unchecked.
    for (const ai::KeyStoreError e : {ai::KeyStoreError::InvalidProfile, ai::KeyStoreError::InvalidKey,
                                      ai::KeyStoreError::MissingKey, ai::KeyStoreError::ForeignKey,
                                      ai::KeyStoreError::VaultUnavailable, ai::KeyStoreError::PlatformUnsupported})
        add(ai::message(e));
    for (const ai::CatalogAccess a : {ai::CatalogAccess::Public, ai::CatalogAccess::Credential,
                                      ai::CatalogAccess::BuiltInOnly, ai::CatalogAccess::LocalServer})
        add(ai::catalog_access_label(a));
    namespace t = ai::panel_text;
    // Also a list kept by hand: a new panel text is checked only once it is named here.
    for (const std::string_view text :
         {t::kReloaded, t::kMigrated, t::kCatalogUnreadable, t::kSettingsUnavailable, t::kLiveListStored,
          t::kReferenceListStored, t::kRefreshing, t::kAppSaved, t::kGeneralRestored, t::kGeneralSaved,
          t::kProfileSaved, t::kSaveBeforeApplying, t::kAppDirtyBeforeApplying, t::kAppliedToAll,
          t::kProfileRemoved, t::kTestPassed, t::kChooseProfile, t::kMissingProfile, t::kChooseModel,
          t::kCloudDisabledHover, t::kCloudListedDisabled, t::kNoProfiles, t::kNoMatchingModels,
          t::kCloudNotEnabled, t::kNoAssignments, t::kRouteNeedsRepair})
        add(text);
    for (const ai::AiFunction& function : ai::ai_functions())
        add(function.display_name);
    return texts;
}

TEST(AiSettingsTexts, EveryMessageOfTheSharedSettingsIsInTheCompleteCatalogues)
{
    const std::set<std::string> texts = ai_settings_messages();
    // Guards against an almost empty set, with which the lookups below would pass without proving
    // much.
    ASSERT_GT(texts.size(), 80u);
    for (const std::string_view code : {"ar", "de", "es", "fr", "it", "pt-br"}) {
        const InterfaceLanguage* language = language_code_lookup(code);
        // Stops the test here because the pointer is dereferenced next. The lookups below use
        // EXPECT instead, so one run reports all the texts a catalogue lacks.
        ASSERT_NE(language, nullptr) << code;
        const Catalogue& catalogue = catalogue_of(*language);
        // The English text itself is the key, so rewording a message makes this fail until all six
        // catalogues carry the new wording.
        for (const std::string& text : texts)
            EXPECT_TRUE(catalogue.plain.contains(text)) << code << " lacks \"" << text << "\"";
    }
}

}
}
