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

// A length-prefixed string: a length byte and up to 255 characters.
typedef unsigned char Str255[256];
// A four-character code, most significant character first ('STR ').
typedef uint32_t ResType;

// Each procedure table of the record starts with its version and the number
// of procedures the host filled in; a table passes the plug-in's check only
// at the version it was written against with at least that many procedures.

// The record's handle procedures, version 1 with 8 procedures.
struct HandleProcs {
    int16 handleProcsVersion;
    int16 numHandleProcs;
    Handle (*newProc)(int32 size);
    void (*disposeProc)(Handle h);
    int32 (*getSizeProc)(Handle h);
    OSErr (*setSizeProc)(Handle h, int32 size);
    char* (*lockProc)(Handle h, bool moveHigh);
    void (*unlockProc)(Handle h);
    // Asks the host to free at least size bytes of its caches.
    void (*recoverSpaceProc)(int32 size);
    // Disposes of a handle the plug-in made with the platform's allocator.
    void (*disposeRegularHandleProc)(Handle h);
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

// The host's large pixel buffers, version 2 with 5 procedures.
typedef struct BufferObject* BufferID;
struct BufferProcs {
    int16 bufferProcsVersion;
    int16 numBufferProcs;
    OSErr (*allocateProc)(int32 size, BufferID* buffer);
    char* (*lockProc)(BufferID buffer, bool moveHigh);
    void (*unlockProc)(BufferID buffer);
    void (*freeProc)(BufferID buffer);
    // The bytes the host can still hand out as buffers.
    int32 (*spaceProc)();
};

// The resources the host keeps in the document, version 3 with 4
// procedures; index counts from 1 within a type.
struct ResourceProcs {
    int16 resourceProcsVersion;
    int16 numResourceProcs;
    int16 (*countProc)(ResType type);
    Handle (*getProc)(ResType type, int16 index);
    void (*deleteProc)(ResType type, int16 index);
    OSErr (*addProc)(ResType type, Handle data);
};

// The host's properties, version 1 with 2 procedures: a simple property
// travels in the number, a complex one in a new handle.
struct PropertyProcs {
    int16 propertyProcsVersion;
    int16 numPropertyProcs;
    OSErr (*getPropertyProc)(uint32_t signature, uint32_t key, int32 index, intptr_t* simple,
                             Handle* complex);
    OSErr (*setPropertyProc)(uint32_t signature, uint32_t key, int32 index, intptr_t simple,
                             Handle complex);
};

// The record's channel ports, version 1 with 3 procedures.
struct ChannelPortProcs {
    int16 channelPortProcsVersion;
    int16 numChannelPortProcs;
    OSErr (*readPixelsProc)(ChannelReadPort port, const PSScaling* scaling, const VRect* writeRect,
                            const PixelMemoryDesc* destination, VRect* wroteRect);
    OSErr (*writeBasePixelsProc)(ChannelWritePort port, const VRect* writeRect,
                                 PixelMemoryDesc source);
    OSErr (*readPortForWritePortProc)(ChannelReadPort* readPort, ChannelWritePort writePort);
};

// Scripting descriptors: a reader and a writer of key, type and value
// triples over a descriptor handle.
typedef struct ReadDescriptorObject* PIReadDescriptor;
typedef struct WriteDescriptorObject* PIWriteDescriptor;
typedef uint32_t DescriptorKeyID;
typedef uint32_t DescriptorTypeID;
typedef uint32_t DescriptorEnumID;
typedef uint32_t DescriptorUnitID;
typedef uint32_t DescriptorClassID;

struct PIDescriptorSimpleReference {
    DescriptorTypeID desiredClass;
    DescriptorKeyID keyForm;
    int32 index;
};

// Version 0 with 18 procedures.
struct ReadDescriptorProcs {
    int16 readDescriptorProcsVersion;
    int16 numReadDescriptorProcs;
    PIReadDescriptor (*openReadDescriptorProc)(Handle descriptor, const DescriptorKeyID* keys);
    OSErr (*closeReadDescriptorProc)(PIReadDescriptor reader);
    bool (*getKeyProc)(PIReadDescriptor reader, DescriptorKeyID* key, DescriptorTypeID* type,
                       int32* flags);
    OSErr (*getIntegerProc)(PIReadDescriptor reader, int32* value);
    OSErr (*getFloatProc)(PIReadDescriptor reader, double* value);
    OSErr (*getUnitFloatProc)(PIReadDescriptor reader, DescriptorUnitID* unit, double* value);
    OSErr (*getBooleanProc)(PIReadDescriptor reader, bool* value);
    OSErr (*getTextProc)(PIReadDescriptor reader, Handle* text);
    OSErr (*getAliasProc)(PIReadDescriptor reader, Handle* alias);
    OSErr (*getEnumeratedProc)(PIReadDescriptor reader, DescriptorEnumID* value);
    OSErr (*getClassProc)(PIReadDescriptor reader, DescriptorClassID* value);
    OSErr (*getSimpleReferenceProc)(PIReadDescriptor reader, PIDescriptorSimpleReference* value);
    OSErr (*getObjectProc)(PIReadDescriptor reader, DescriptorClassID* type, Handle* object);
    OSErr (*getCountProc)(PIReadDescriptor reader, uint32_t* count);
    OSErr (*getStringProc)(PIReadDescriptor reader, Str255* value);
    OSErr (*getPinnedIntegerProc)(PIReadDescriptor reader, int32 min, int32 max, int32* value);
    OSErr (*getPinnedFloatProc)(PIReadDescriptor reader, const double* min, const double* max,
                                double* value);
    OSErr (*getPinnedUnitFloatProc)(PIReadDescriptor reader, const double* min, const double* max,
                                    DescriptorUnitID* unit, double* value);
};

// Version 0 with 16 procedures.
struct WriteDescriptorProcs {
    int16 writeDescriptorProcsVersion;
    int16 numWriteDescriptorProcs;
    PIWriteDescriptor (*openWriteDescriptorProc)();
    OSErr (*closeWriteDescriptorProc)(PIWriteDescriptor writer, Handle* descriptor);
    OSErr (*putIntegerProc)(PIWriteDescriptor writer, DescriptorKeyID key, int32 value);
    OSErr (*putFloatProc)(PIWriteDescriptor writer, DescriptorKeyID key, const double* value);
    OSErr (*putUnitFloatProc)(PIWriteDescriptor writer, DescriptorKeyID key,
                              DescriptorUnitID unit, const double* value);
    OSErr (*putBooleanProc)(PIWriteDescriptor writer, DescriptorKeyID key, bool value);
    OSErr (*putTextProc)(PIWriteDescriptor writer, DescriptorKeyID key, Handle text);
    OSErr (*putAliasProc)(PIWriteDescriptor writer, DescriptorKeyID key, Handle alias);
    OSErr (*putEnumeratedProc)(PIWriteDescriptor writer, DescriptorKeyID key,
                               DescriptorTypeID type, DescriptorEnumID value);
    OSErr (*putClassProc)(PIWriteDescriptor writer, DescriptorKeyID key, DescriptorTypeID type);
    OSErr (*putSimpleReferenceProc)(PIWriteDescriptor writer, DescriptorKeyID key,
                                    const PIDescriptorSimpleReference* value);
    OSErr (*putObjectProc)(PIWriteDescriptor writer, DescriptorKeyID key, DescriptorClassID type,
                           Handle object);
    OSErr (*putCountProc)(PIWriteDescriptor writer, DescriptorKeyID key, uint32_t count);
    OSErr (*putStringProc)(PIWriteDescriptor writer, DescriptorKeyID key, const Str255* value);
    OSErr (*putScopedClassProc)(PIWriteDescriptor writer, DescriptorKeyID key,
                                DescriptorTypeID type);
    OSErr (*putScopedObjectProc)(PIWriteDescriptor writer, DescriptorKeyID key,
                                 DescriptorClassID type, Handle object);
};

// The scripting parameters of a call, version 0. playInfo: 0 do not show
// the dialog, 1 show it, 2 run silently.
struct PIDescriptorParameters {
    int16 descriptorParametersVersion;
    int16 playInfo;
    int16 recordInfo;
    Handle descriptor;
    WriteDescriptorProcs* writeDescriptorProcs;
    ReadDescriptorProcs* readDescriptorProcs;
};

// Draws 8-bit pixels into the platform's drawing context.
struct PSPixelMap;
typedef OSErr (*DisplayPixelsProc)(const PSPixelMap* source, const VRect* sourceRect,
                                   int32 destinationRow, int32 destinationColumn,
                                   void* platformContext);

// Lets the host catch up between two steps of a long call.
typedef OSErr (*AdvanceStateProc)();

// The host's colour picker and colour conversions. Components are 16-bit;
// a picker component carries the 8-bit value in its high byte.
struct ColorServicesInfo {
    int32 infoSize;
    int16 selector;
    int16 sourceSpace;
    int16 resultSpace;
    bool resultGamutInfoValid;
    bool resultInGamut;
    void* reservedSourceSpaceInfo;
    void* reservedResultSpaceInfo;
    uint16_t colorComponents[4];
    void* reserved;
    // The picker's prompt (selector 0).
    const unsigned char* pickerPrompt;
};
typedef OSErr (*ColorServicesProc)(ColorServicesInfo* info);

// The host's own entry for plug-ins that call back into it.
typedef void (*HostProc)(int16 selector, intptr_t* data);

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
    AdvanceStateProc advanceState;
    HandleProcs* handleProcs;
    SPBasicSuite* sSPBasic;
    SPPluginRef plugInRef;
    // Cleared by the estimate.
    int32 estimateReserved;
    Handle iCCprofileData;
    int32 iCCprofileSize;
    int32 canUseICCProfiles;
    ReadImageDocumentDesc* documentInfo;
    // The host's further services; a null pointer is a service the host
    // does not offer.
    BufferProcs* bufferProcs;
    ResourceProcs* resourceProcs;
    PropertyProcs* propertyProcs;
    ChannelPortProcs* channelPortProcs;
    PIDescriptorParameters* descriptorParameters;
    DisplayPixelsProc displayPixels;
    ColorServicesProc colorServices;
    // The text the host shows for the result code -30904.
    Str255* errorString;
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
constexpr int16 kParamErr = -50;
constexpr int16 kMemFull = -108;
constexpr int16 kNilHandle = -109;
constexpr int16 kMemLocked = -117;
constexpr int16 kResNotFound = -192;
constexpr int16 kNullPointer = -1715;
constexpr int16 kHostInsufficient = -30900;
constexpr int16 kReportString = -30904;
constexpr int16 kUserCanceled = -128;
constexpr int16 kNoGlobals = -30500;
constexpr int16 kReadFailed = -30501;

// Raised by a suite acquisition without a basic suite ('Parm').
constexpr SPErr kBadParameter = 0x5061726D;

// The version of each procedure table this plug-in was written against,
// and the number of procedures it has there.
constexpr int16 kHandleProcsVersion = 1;
constexpr int16 kHandleProcsCount = 8;
constexpr int16 kBufferProcsVersion = 2;
constexpr int16 kBufferProcsCount = 5;
constexpr int16 kResourceProcsVersion = 3;
constexpr int16 kResourceProcsCount = 4;
constexpr int16 kPropertyProcsVersion = 1;
constexpr int16 kPropertyProcsCount = 2;
constexpr int16 kChannelPortProcsVersion = 1;
constexpr int16 kChannelPortProcsCount = 3;
constexpr int16 kDescriptorParametersVersion = 0;
constexpr int16 kReadDescriptorProcsVersion = 0;
constexpr int16 kReadDescriptorProcsCount = 18;
constexpr int16 kWriteDescriptorProcsVersion = 0;
constexpr int16 kWriteDescriptorProcsCount = 16;

constexpr int16 kPlayDialogDisplay = 1;

// The colour services' selectors and colour spaces; -1 lets the user
// choose (the result of a pick) or names no space.
constexpr int16 kChooseColor = 0;
constexpr int16 kConvertColor = 1;
constexpr int16 kChosenSpace = -1;
constexpr int16 kSpaceRGB = 0;
constexpr int16 kSpaceHSB = 1;
constexpr int16 kSpaceCMYK = 2;
constexpr int16 kSpaceLab = 3;
constexpr int16 kSpaceGray = 4;
constexpr int16 kSpaceHSL = 5;
// The size ColorServicesInfo announces in infoSize: the record's size in
// the protocol, which the host's 32-bit layout fixed.
constexpr int32 kColorServicesInfoSize = 36;

constexpr int32 kADMDialogModal = 0;
constexpr int32 kADMDialogModalFloating = 2;

constexpr const char* kUserChangedNotifier = "ADM User Changed Notifier";
constexpr const char* kIntermediateChangedNotifier = "ADM Intermediate Changed Notifier";
constexpr const char* kCloseHitNotifier = "ADM Close Hit Notifier";
constexpr const char* kTextEditReadOnlyType = "ADM Text Edit Read-only Type";

}  // namespace vav_host

extern "C" void PluginMain(int16 selector, FormatRecord* record, intptr_t* data, int16* result);
