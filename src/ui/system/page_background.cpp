/*
 * Decides from the user's setting whether the page background is printed, and makes the copy of
 * the document that goes to paper.
 */
#include "ui/system/page_background.h"

#include "ui/state/interface_settings.h"

namespace calvera::ui {

PageBackground printed_page_background(const UiState& ui)
{
    return setting(ui, kPrintBackgrounds) ? PageBackground::Printed : PageBackground::LeftOff;
}

doc::Document document_for_paper(const doc::Document& document, PageBackground background)
{
    doc::Document out = document;
    if (background == PageBackground::Printed || (!out.settings->pageColor && !out.settings->pagePicture))
        return out;
    // The settings block may still be shared with the source document, so it is made this copy's
    // own before the resets.
    doc::Settings& settings = out.settings.make_mut();
    settings.pageColor.reset();
    settings.pagePicture.reset();
    return out;
}

}
