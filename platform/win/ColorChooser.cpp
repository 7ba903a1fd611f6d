/*
 * Keeps one process-wide chooser function; an empty one is tested before the call, which would
 * otherwise throw.
 */
#include "platform/win/ColorChooser.h"

#include <utility>

namespace {

TColorChooserRun DesktopChooser;

} // namespace

void SetDesktopColorChooser(TColorChooserRun Run) { DesktopChooser = std::move(Run); }

bool RunDesktopColorChooser(TColorChooserSession& Session) { return DesktopChooser && DesktopChooser(Session); }
