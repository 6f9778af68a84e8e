// The update server's endpoints: the version text and the package file of
// each package, and the signed statement beside each file, served from a
// release folder that tools/publish writes:
//
//   /product/pc/main/cv/        <release>/ZP.version     /product/pc/main/file/      <release>/ZP.zip
//   /product/pc/cells/1/cv/     <release>/GT.version     /product/pc/cells/1/file/   <release>/GT.zip
//   /product/pc/cells/2/cv/     <release>/GP.version     /product/pc/cells/2/file/   <release>/GP.zip
//   <file address>.sig          <release>/<name>.zip.sig
//
// Files are read at each request, so a test can change the release between requests.
#pragma once

#include <httplib.h>

#include <string>

namespace services {

void InstallUpdateEndpoints(httplib::Server& server, const std::string& releaseDir);

}  // namespace services
