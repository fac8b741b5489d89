// Makes the settings key unwritable for the test of a failed save: the key is created with a security
// descriptor that grants reading only. Exit status 0 when the key now refuses to be opened for writing.
#include <windows.h>

#include <aclapi.h>
#include <cstdio>

int main()
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Orlenk\\Vellomar", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return 1;
    // Everyone may read the key; nobody may change it.
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
    EXPLICIT_ACCESSW access = {};
    access.grfAccessPermissions = KEY_READ;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    access.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
    PACL acl = nullptr;
    SetEntriesInAclW(1, &access, nullptr, &acl);
    const DWORD set =
        SetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, acl, nullptr);
    RegCloseKey(key);
    LocalFree(acl);
    FreeSid(everyone);
    HKEY again = nullptr;
    const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Orlenk\\Vellomar", 0, KEY_ALL_ACCESS, &again);
    std::printf("security %lu, open for writing %ld\n", set, opened);
    if (opened == ERROR_SUCCESS)
        RegCloseKey(again);
    return set == ERROR_SUCCESS && opened != ERROR_SUCCESS ? 0 : 1;
}
