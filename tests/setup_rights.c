/* Reads file rights back through the Windows API, for the setup's tests
 * under Wine (where no shell command shows an owner or a DACL):
 *   setup_rights check FOLDER
 *       Every object in FOLDER's tree, FOLDER too: its owner and DACL read
 *       back (GetNamedSecurityInfoW) and compared with the all-users rights
 *       (SETUP_FOLDER_SDDL: the same SIDs, the same ACEs in the same order,
 *       the DACL protected). Prints "same" or "differs: SDDL" with each path;
 *       ends with 0 when every one is the same, 1 otherwise.
 *   setup_rights own FILE
 *       Makes FILE a standard user's: owner and full control for Users
 *       (BU), as a file that a student unpacked would be. */
#define WIN32_LEAN_AND_MEAN
#ifndef UNICODE
#define UNICODE
#endif
#define _UNICODE
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "setup_text.h"

static PSECURITY_DESCRIPTOR g_want;
static PSID g_want_owner;
static PACL g_want_dacl;
static int g_objects, g_differ;

static int same_rights(PSECURITY_DESCRIPTOR sd, PSID owner, PACL dacl) {
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (!owner || !dacl || !EqualSid(owner, g_want_owner) || !GetSecurityDescriptorControl(sd, &control, &revision) ||
      !(control & SE_DACL_PROTECTED) || dacl->AceCount != g_want_dacl->AceCount)
    return 0;
  for (DWORD i = 0; i < dacl->AceCount; i++) {
    ACE_HEADER *got = NULL, *want = NULL;
    if (!GetAce(dacl, i, (void **)&got) || !GetAce(g_want_dacl, i, (void **)&want)) return 0;
    if (got->AceSize != want->AceSize || memcmp(got, want, want->AceSize) != 0) return 0;
  }
  return 1;
}

static void check(const WCHAR *path) {
  PSECURITY_DESCRIPTOR sd = NULL;
  PSID owner = NULL;
  PACL dacl = NULL;
  g_objects++;
  DWORD status = GetNamedSecurityInfoW(path, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                       &owner, NULL, &dacl, NULL, &sd);
  if (status != ERROR_SUCCESS) {
    wprintf(L"differs: unreadable (error %lu) %ls\n", status, path);
    g_differ++;
    return;
  }
  if (same_rights(sd, owner, dacl)) {
    wprintf(L"same %ls\n", path);
  } else {
    WCHAR *text = NULL;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(sd, SDDL_REVISION_1,
                                                         OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text,
                                                         NULL);
    wprintf(L"differs: %ls %ls\n", text ? text : L"?", path);
    LocalFree(text);
    g_differ++;
  }
  LocalFree(sd);
}

static void walk(const WCHAR *folder) {
  check(folder);
  WCHAR pattern[4096];
  if (_snwprintf(pattern, 4096, L"%ls\\*", folder) >= 4096) {
    g_differ++;
    return;
  }
  pattern[4095] = 0;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0) continue;
    WCHAR child[4096];
    if (_snwprintf(child, 4096, L"%ls\\%ls", folder, found.cFileName) >= 4096) {
      g_differ++;
      continue;
    }
    child[4095] = 0;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      walk(child);
    else
      check(child);
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

int wmain(int argc, WCHAR **argv) {
  if (argc == 3 && wcscmp(argv[1], L"check") == 0) {
    BOOL present = FALSE, defaulted = FALSE;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(SETUP_FOLDER_SDDL, SDDL_REVISION_1, &g_want, NULL) ||
        !GetSecurityDescriptorOwner(g_want, &g_want_owner, &defaulted) ||
        !GetSecurityDescriptorDacl(g_want, &present, &g_want_dacl, &defaulted) || !present)
      return 2;
    walk(argv[2]);
    wprintf(L"%d objects, %d with other rights\n", g_objects, g_differ);
    return g_objects > 0 && g_differ == 0 ? 0 : 1;
  }
  if (argc == 3 && wcscmp(argv[1], L"own") == 0) {
    PSECURITY_DESCRIPTOR sd = NULL;
    PSID owner = NULL;
    PACL dacl = NULL;
    BOOL present = FALSE, defaulted = FALSE;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"O:BUD:(A;;FA;;;BU)", SDDL_REVISION_1, &sd, NULL) ||
        !GetSecurityDescriptorOwner(sd, &owner, &defaulted) ||
        !GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted))
      return 2;
    DWORD status = SetNamedSecurityInfoW(argv[2], SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                         owner, NULL, dacl, NULL);
    if (status != ERROR_SUCCESS) {
      wprintf(L"cannot give %ls to Users: error %lu\n", argv[2], status);
      return 1;
    }
    return 0;
  }
  fwprintf(stderr, L"usage: setup_rights check FOLDER | own FILE\n");
  return 2;
}
