// Loading of the two tag libraries at start and on an update notice.
#include "app/win/zunpa_app.h"

int CzunpaApp::InitTagLibraries() {
  return 0;  // no libraries yet
}
