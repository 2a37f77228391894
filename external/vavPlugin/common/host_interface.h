#pragma once
// The host side of the plug-in's file-format protocol, as this project
// defines it: the record the host passes on every call, the about record,
// the basic suite and the suites the plug-in acquires through it. Only the
// fields and procedures the plug-in uses are declared; a host (the stand-in
// host of external/vavPlugin/host, or any other) fills them in.
//
//   extern "C" void PluginMain(int16 selector, FormatRecord* record,
//                              intptr_t* data, int16* result);
//
// With selector 0 the record argument points to an AboutRecord instead.

#include <cstddef>
#include <cstdint>

extern "C" {

typedef int16_t int16;
typedef int32_t int32;
typedef int16 OSErr;
typedef int32 SPErr;

// A host handle: a relocatable block that the host owns.
typedef struct HostHandleObject* Handle;
typedef struct SPPlugin* SPPluginRef;
typedef struct ChannelPortObject* ChannelReadPort;
typedef struct ChannelPortObject* ChannelWritePort;

struct Point16 {
    int16 v;
    int16 h;
};

struct Rect16 {
    int16 top;
    int16 left;
    int16 bottom;
    int16 right;
};

struct VRect {
    int32 top;
    int32 left;
    int32 bottom;
    int32 right;
};

// The host's block allocator and suite registry.
struct SPBasicSuite {
    SPErr (*AcquireSuite)(const char* name, int32 version, const void** suite);
    SPErr (*ReleaseSuite)(const char* name, int32 version);
    SPErr (*AllocateBlock)(size_t size, void** block);
    SPErr (*FreeBlock)(void* block);
};

// The record's handle procedures.
struct HandleProcs {
    Handle (*newProc)(int32 size);
    void (*disposeProc)(Handle h);
    int32 (*getSizeProc)(Handle h);
    char* (*lockProc)(Handle h, bool moveHigh);
    void (*unlockProc)(Handle h);
};

// "Photoshop Handle Suite for Plug-ins", version 2.
struct PSHandleSuite2 {
    Handle (*New)(int32 size);
    void (*Dispose)(Handle h);
    void (*SetLock)(Handle h, bool lock, char** address, bool* oldLock);
    int32 (*GetSize)(Handle h);
};

// Pixels in memory: rows of rowBits, columns of colBits, the sample at
// bitOffset within a column, depth bits a sample.
struct PixelMemoryDesc {
    void* data;
    int32 rowBits;
    int32 colBits;
    int32 bitOffset;
    int32 depth;
};

struct PSScaling {
    VRect sourceRect;
    VRect destinationRect;
};

// "Photoshop ChannelPorts Suite for Plug-ins", version 3.
struct PSChannelPortsSuite1 {
    SPErr (*ReadScaledPixels)(ChannelReadPort port, const VRect* readRect,
                              const PSScaling* scaling, const PixelMemoryDesc* destination);
    SPErr (*WritePixelsToBaseLevel)(ChannelWritePort port, const VRect* writeRect,
                                    const PixelMemoryDesc* source);
};

struct ReadChannelDesc {
    ReadChannelDesc* next;
    ChannelReadPort port;
    ChannelWritePort writePort;
    VRect bounds;
    int32 depth;
};

struct ReadImageDocumentDesc {
    int32 depth;
    VRect bounds;
    ReadChannelDesc* targetCompositeChannels;
};

// "Photoshop GetFileList Suite for Plug-ins", version 4.
struct PSGetFileListSuite4 {
    SPErr (*BrowseUrl)(const char* url);
};

// "Photoshop UIHooks Suite for Plug-ins", version 1.
struct PSUIHooksSuite1 {
    SPErr (*ProcessEvent)(void* event);
};

// "SP Access Suite", version 3.
struct SPAccessSuite {
    SPErr (*GetPluginAccess)(SPPluginRef plugin, void** access);
};

// The dialog manager's suites. The host draws the dialogs from the plug-in's
// resources; the plug-in sees references and procedures only.
typedef struct ADMDialog* ADMDialogRef;
typedef struct ADMItem* ADMItemRef;
typedef struct ADMNotifier* ADMNotifierRef;
typedef struct ADMTracker* ADMTrackerRef;
typedef void* ADMUserData;
typedef int32 ADMErr;

typedef ADMErr (*ADMDialogInitProc)(ADMDialogRef dialog);
typedef void (*ADMDialogNotifyProc)(ADMDialogRef dialog, ADMNotifierRef notifier);
typedef bool (*ADMDialogTrackProc)(ADMDialogRef dialog, ADMTrackerRef tracker);
typedef void (*ADMItemNotifyProc)(ADMItemRef item, ADMNotifierRef notifier);
typedef bool (*ADMItemTrackProc)(ADMItemRef item, ADMTrackerRef tracker);

// "ADM Dialog Suite": versions 5 and 9 share these procedures.
struct ADMDialogSuite {
    // Runs a dialog modally from its resource; the item that ended it.
    int32 (*Modal)(SPPluginRef plugin, const char* name, int32 id, int32 style,
                   ADMDialogInitProc init, ADMUserData data, int32 options);
    ADMDialogRef (*Create)(SPPluginRef plugin, const char* name, int32 id, int32 style,
                           ADMDialogInitProc init, ADMUserData data, int32 options);
    void (*Destroy)(ADMDialogRef dialog);
    // Shows an existing dialog modally; the item that ended it.
    int32 (*DisplayAsModal)(ADMDialogRef dialog);
    void (*EndModal)(ADMDialogRef dialog, int32 item, bool cancel);
    bool (*IsVisible)(ADMDialogRef dialog);
    ADMItemRef (*GetItem)(ADMDialogRef dialog, int32 item);
    ADMUserData (*GetUserData)(ADMDialogRef dialog);
    void (*SetText)(ADMDialogRef dialog, const char* text);
    void (*SetNotifyProc)(ADMDialogRef dialog, ADMDialogNotifyProc proc);
    void (*DefaultNotify)(ADMDialogRef dialog, ADMNotifierRef notifier);
    void (*SetTrackProc)(ADMDialogRef dialog, ADMDialogTrackProc proc);
};
typedef ADMDialogSuite ADMDialogSuite5;
typedef ADMDialogSuite ADMDialogSuite9;

// "ADM Item Suite": versions 4 and 10 share these procedures.
struct ADMItemSuite {
    ADMDialogRef (*GetDialog)(ADMItemRef item);
    void (*SetItemType)(ADMItemRef item, const char* type);
    void (*SetMinFloatValue)(ADMItemRef item, float value);
    void (*SetMaxFloatValue)(ADMItemRef item, float value);
    void (*SetSmallIncrement)(ADMItemRef item, float value);
    void (*SetLargeIncrement)(ADMItemRef item, float value);
    void (*SetIntValue)(ADMItemRef item, int32 value);
    int32 (*GetIntValue)(ADMItemRef item);
    void (*SetText)(ADMItemRef item, const char* text);
    void (*Invalidate)(ADMItemRef item);
    void (*SetNotifyProc)(ADMItemRef item, ADMItemNotifyProc proc);
    void (*DefaultNotify)(ADMItemRef item, ADMNotifierRef notifier);
    void (*SetTrackProc)(ADMItemRef item, ADMItemTrackProc proc);
};
typedef ADMItemSuite ADMItemSuite4;
typedef ADMItemSuite ADMItemSuite10;

// "ADM Notifier Suite", version 1.
struct ADMNotifierSuite1 {
    bool (*IsNotifierType)(ADMNotifierRef notifier, const char* type);
};

// "ADM Basic Suite", version 8.
struct ADMBasicSuite8 {
    // String `index` of the plug-in's string list `id` into buffer, at most
    // maxLength bytes with its terminating zero.
    void (*GetIndexString)(SPPluginRef plugin, int32 id, int32 index, char* buffer,
                           int32 maxLength);
};

// The record of every call but about.
struct FormatRecord {
    int16 imageMode;
    Point16 imageSize;
    int16 depth;
    int16 planes;
    void* data;
    Rect16 theRect;
    int16 loPlane;
    int16 hiPlane;
    int32 colBytes;
    int32 rowBytes;
    int32 planeBytes;
    int32 minDataBytes;
    int32 maxDataBytes;
    // The file the host opened for the document (written by write continue).
    int32 dataFork;
    // The UTF-8 path of that file.
    const char* fileSpec2;
    OSErr (*advanceState)();
    HandleProcs* handleProcs;
    SPBasicSuite* sSPBasic;
    SPPluginRef plugInRef;
    // Cleared by the estimate.
    int32 estimateReserved;
    Handle iCCprofileData;
    int32 iCCprofileSize;
    int32 canUseICCProfiles;
    ReadImageDocumentDesc* documentInfo;
};

struct AboutRecord {
    void* platformData;
    SPBasicSuite* sSPBasic;
    SPPluginRef plugInRef;
};

}  // extern "C"

// Selectors, image modes, result codes and the dialog manager's names.
namespace vav_host {

enum : int16 {
    kSelectorAbout = 0,
    kSelectorReadPrepare = 1,
    kSelectorReadStart = 2,
    kSelectorReadContinue = 3,
    kSelectorReadFinish = 4,
    kSelectorOptionsPrepare = 5,
    kSelectorOptionsStart = 6,
    kSelectorOptionsContinue = 7,
    kSelectorOptionsFinish = 8,
    kSelectorEstimatePrepare = 9,
    kSelectorEstimateStart = 10,
    kSelectorEstimateContinue = 11,
    kSelectorEstimateFinish = 12,
    kSelectorWritePrepare = 13,
    kSelectorWriteStart = 14,
    kSelectorWriteContinue = 15,
    kSelectorWriteFinish = 16,
    kSelectorFilterFile = 17,
};

constexpr int16 kModeRGB = 3;

constexpr int16 kNoErr = 0;
constexpr int16 kFailed = -1;
constexpr int16 kMemFull = -108;
constexpr int16 kUserCanceled = -128;
constexpr int16 kNoGlobals = -30500;
constexpr int16 kReadFailed = -30501;

// Raised by a suite acquisition without a basic suite ('Parm').
constexpr SPErr kBadParameter = 0x5061726D;

constexpr int32 kADMDialogModal = 0;
constexpr int32 kADMDialogModalFloating = 2;

constexpr const char* kUserChangedNotifier = "ADM User Changed Notifier";
constexpr const char* kIntermediateChangedNotifier = "ADM Intermediate Changed Notifier";
constexpr const char* kCloseHitNotifier = "ADM Close Hit Notifier";
constexpr const char* kTextEditReadOnlyType = "ADM Text Edit Read-only Type";

}  // namespace vav_host

extern "C" void PluginMain(int16 selector, FormatRecord* record, intptr_t* data, int16* result);
