/*
 * Defines the two moves of a session, the constructor and the assignment, in one place, and checks
 * at compile time that the assignment can keep its noexcept promise.
 */
#include "engine/session.h"

#include <type_traits>

namespace calvera::engine {

// Session's move assignment is noexcept because every member's is.
template <typename... Members>
constexpr bool kNothrowMoveAssignable = (std::is_nothrow_move_assignable_v<Members> && ...);
// A throw inside a noexcept assignment ends the program through std::terminate, so a listed member
// whose move assignment may throw stops the build here instead.
static_assert(kNothrowMoveAssignable<
              decltype(Session::commands), decltype(Session::document), decltype(Session::file_path),
              decltype(Session::password), decltype(Session::saved_baseline), decltype(Session::author),
              decltype(Session::locale), decltype(Session::interface_requests), decltype(Session::options),
              decltype(Session::view), decltype(Session::outline), decltype(Session::reading),
              decltype(Session::proofing_host), decltype(Session::selection), decltype(Session::cell_selection),
              decltype(Session::display_selection), decltype(Session::selected_objects),
              decltype(Session::equation_edit), decltype(Session::typing_props), decltype(Session::caret),
              decltype(Session::undo_stack), decltype(Session::last_repeat), decltype(Session::macro),
              decltype(Session::pending_move), decltype(Session::edit_history),
              decltype(Session::layout_cache), decltype(Session::normal_body)>);

// Declared without noexcept, so a std::vector of sessions that grows copies its elements rather
// than moving them.
Session::Session(Session&& other) = default;
Session& Session::operator=(Session&& other) noexcept = default;

}
