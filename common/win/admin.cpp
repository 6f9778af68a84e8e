#include <windows.h>

#include "common/admin.h"

bool IsAdministrator() {
  HANDLE token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  alignas(TOKEN_GROUPS) BYTE buffer[1024];
  DWORD size = 0;
  BOOL ok = GetTokenInformation(token, TokenGroups, buffer, sizeof buffer, &size);
  CloseHandle(token);
  if (!ok) return false;  // also when the groups do not fit
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID administrators;
  if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                &administrators))
    return false;
  // Any group of the token counts, whatever its attributes (deny-only included).
  const TOKEN_GROUPS* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer);
  bool found = false;
  for (DWORD i = 0; i < groups->GroupCount && !found; ++i) found = EqualSid(groups->Groups[i].Sid, administrators);
  FreeSid(administrators);
  return found;
}
