#include "app/app.h"

namespace vt::app {

// --lang and --role are stored as the menu's buttons store them; that comes
// with the menu and match code (the options are refused at parse time until
// then, app/cli.cpp).
void ApplyStoredOptions(Engine&, const Options&) {}

}  // namespace vt::app
