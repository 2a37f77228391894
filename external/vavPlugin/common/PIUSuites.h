#pragma once
// Holders of host suites, acquired on first use through the host's basic
// suite and released at the end of every entry call (the dialogs' holders
// when the plug-in is unloaded).
//
//   if (!sPSHandle.suite) sPSHandle.AcquireSuite();   // raises the host's code
//   Handle h = sPSHandle.suite->New(464);
//
// A failed acquisition raises the host's 32-bit error code (SPErr) as the
// exception object; the entry turns it into a result code.

#include "host_globals.h"
#include "host_interface.h"

namespace vov::velmora {

template <class T>
class AutoSuite {
public:
    AutoSuite(const char* suite_name, int32 suite_version)
        : version(suite_version), name(suite_name) {}
    AutoSuite(const AutoSuite&) = delete;
    AutoSuite& operator=(const AutoSuite&) = delete;
    ~AutoSuite() { Release(); }

    void AcquireSuite() {
        if (!sSPBasic) throw SPErr(vav_host::kBadParameter);
        const void* acquired = nullptr;
        error = sSPBasic->AcquireSuite(name, version, &acquired);
        if (error != 0) throw SPErr(error);
        suite = static_cast<const T*>(acquired);
    }

    void Release() {
        if (suite && name && sSPBasic) {
            sSPBasic->ReleaseSuite(name, version);
            suite = nullptr;
        }
    }

    // The suite, acquired first when needed.
    const T& get() {
        if (!suite) AcquireSuite();
        return *suite;
    }

    const T* suite = nullptr;
    int32 version;
    const char* name;
    SPErr error = 0;
};

// Suites declared for completeness of the release order; the plug-in never
// acquires them.
struct PSUnusedSuite;

extern AutoSuite<PSUnusedSuite> sPSActionDescriptor;
extern AutoSuite<PSUnusedSuite> sPSActionControl;
extern AutoSuite<PSUnusedSuite> sPSActionReference;
extern AutoSuite<PSUnusedSuite> sPSActionList;
extern AutoSuite<PSUnusedSuite> sPSRegistry;
extern AutoSuite<PSUIHooksSuite1> sPSUIHooks;
extern AutoSuite<PSHandleSuite2> sPSHandle;
extern AutoSuite<PSUnusedSuite> sASZString;
extern AutoSuite<SPAccessSuite> sSPAccess;
extern AutoSuite<PSGetFileListSuite4> sPSFileList;
extern AutoSuite<PSUnusedSuite> sPSBuffer;
extern AutoSuite<PSChannelPortsSuite1> sPSChannelProcs;
extern AutoSuite<PSUnusedSuite> sSPRuntime;
extern AutoSuite<PSUnusedSuite> sPSProperty;
extern AutoSuite<PSUnusedSuite> sPSAlias;
extern AutoSuite<PSUnusedSuite> sPSResource;

// Releases the sixteen holders above.
void PIUSuitesRelease();

}  // namespace vov::velmora
