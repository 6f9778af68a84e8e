// Whether the process runs with the rights of the built-in Administrators group.
#pragma once

bool IsAdministrator();
