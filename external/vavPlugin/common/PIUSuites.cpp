/*
 * Defines the sixteen suite holders as globals, each with its suite's name or identifier and its
 * version, and releases them all in one call. A holder keeps only a null pointer until its suite
 * is acquired. Release returns a suite to the host only when it was acquired and the basic suite
 * is present. Calling PIUSuitesRelease a second time, or on holders never used, therefore does
 * nothing.
 */
#include "PIUSuites.h"

namespace vov::velmora {

AutoSuite<PSUnusedSuite> sPSActionDescriptor("df135115-c769-11d0-8079-00c04fd7ec47", 3);
AutoSuite<PSUnusedSuite> sPSActionControl("bc1e4d70-f953-11d0-8d9f-00c04fd5f7ee", 2);
AutoSuite<PSUnusedSuite> sPSActionReference("df135117-c769-11d0-8079-00c04fd7ec47", 3);
AutoSuite<PSUnusedSuite> sPSActionList("df135116-c769-11d0-8079-00c04fd7ec47", 2);
AutoSuite<PSUnusedSuite> sPSRegistry("61e608b0-40fd-11d1-8da3-00c04fd5f7ee", 1);
AutoSuite<PSUIHooksSuite1> sPSUIHooks("Photoshop UIHooks Suite for Plug-ins", 1);
AutoSuite<PSHandleSuite2> sPSHandle("Photoshop Handle Suite for Plug-ins", 2);
AutoSuite<PSUnusedSuite> sASZString("AS ZString Suite", 1);
AutoSuite<SPAccessSuite> sSPAccess("SP Access Suite", 3);
AutoSuite<PSGetFileListSuite4> sPSFileList("Photoshop GetFileList Suite for Plug-ins", 4);
AutoSuite<PSUnusedSuite> sPSBuffer("Photoshop Buffer Suite for Plug-ins", 1);
AutoSuite<PSChannelPortsSuite1> sPSChannelProcs("Photoshop ChannelPorts Suite for Plug-ins", 3);
AutoSuite<PSUnusedSuite> sSPRuntime("SP Runtime Suite", 5);
AutoSuite<PSUnusedSuite> sPSProperty("Photoshop Property Suite for Plug-ins", 1);
AutoSuite<PSUnusedSuite> sPSAlias("Photoshop Alias Utility Suite", 1);
AutoSuite<PSUnusedSuite> sPSResource("Photoshop Resource Suite for Plug-ins", 3);

// Each Release touches only its own holder and sSPBasic, so the order of the calls does not change
// the result. The holders' destructors call Release again at unload, which is harmless because
// suite is null by then.
void PIUSuitesRelease() {
    sPSActionDescriptor.Release();
    sPSActionControl.Release();
    sPSActionReference.Release();
    sPSActionList.Release();
    sPSRegistry.Release();
    sPSHandle.Release();
    sPSUIHooks.Release();
    sASZString.Release();
    sSPAccess.Release();
    sPSFileList.Release();
    sPSBuffer.Release();
    sPSChannelProcs.Release();
    sSPRuntime.Release();
    sPSProperty.Release();
    sPSAlias.Release();
    sPSResource.Release();
}

}  // namespace vov::velmora
