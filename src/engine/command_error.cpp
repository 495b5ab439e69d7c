/*
 * Builds the display text of a command error by putting wording chosen by its kind around the text
 * it carries.
 */
#include "engine/command_error.h"

namespace calvera::engine {

void command_error_display(const CommandError& error, std::string& sink)
{
    // UnknownCommand returns early because its closing backtick must follow the id; the others
    // share the append after the switch.
    switch (error.kind()) {
    case CommandErrorKind::UnknownCommand:
        sink += "unknown command `";
        sink += error.text();
        sink += '`';
        return;
    case CommandErrorKind::BadParams:
        sink += "bad parameters: ";
        break;
    case CommandErrorKind::NotAvailable:
        sink += "not available: ";
        break;
    case CommandErrorKind::Failed:
        break;
    }
    sink += error.text();
}

CommandError command_error_from_doc(doc::ModelError error) { return CommandError(error); }

std::string CommandError::message() const
{
    std::string text;
    command_error_display(*this, text);
    return text;
}

}
