/*
 * Wraps a host dialog built from the plug-in's resources in an object. The constructor creates the
 * dialog with the object as its user data and installs one shared notify procedure. modal and
 * close drive the modal loop, and get_dialog maps an item back to its owning object through that
 * user data. The four suite holders are defined here and are shared by every dialog.
 */
#include "dialog_base.h"

#include "zuzivu/utils/autobuf.h"
#include "zuzivu/throwif.h"

namespace vov::velmora::ui {

namespace {
constexpr const char* kSource = "external/vavPlugin/common/dialog_base";
constexpr int32 kStringBuffer = 255;
}  // namespace

AutoSuite<ADMDialogSuite9> sADMDialog("ADM Dialog Suite", 9);
AutoSuite<ADMItemSuite10> sADMItem("ADM Item Suite", 10);
AutoSuite<ADMNotifierSuite1> sADMNotify("ADM Notifier Suite", 1);
AutoSuite<ADMBasicSuite8> sADMBasic("ADM Basic Suite", 8);

_dialog_base::_dialog_base(const std::string& name, int id, SPPluginRef plugin)
    : m_plugin(plugin),
      m_dialog(sADMDialog.get().Create(plugin, name.c_str(), id,
                                       vav_host::kADMDialogModalFloating, nullptr, this, 0)) {
    VOV_ASSERT(m_dialog);
    sADMDialog.get().SetNotifyProc(m_dialog, &_on_dialog_event);
}

_dialog_base::~_dialog_base() {
    // Nothing is done without a dialog or once the suite pointer is null; a dialog still shown is
    // ended as a cancel before it is destroyed.
    if (!m_dialog || !sADMDialog.suite) return;
    if (sADMDialog.suite->IsVisible(m_dialog)) sADMDialog.suite->EndModal(m_dialog, kCancelItem, true);
    sADMDialog.suite->Destroy(m_dialog);
}

int _dialog_base::modal() { return sADMDialog.get().DisplayAsModal(m_dialog); }

void _dialog_base::close() {
    if (m_dialog) sADMDialog.get().EndModal(m_dialog, kCancelItem, true);
}

std::string _dialog_base::get_resource_str(int id) const {
    vov::utils::_copyable_autobuf<char> buffer(kStringBuffer);
    buffer[0] = 0;
    sADMBasic.get().GetIndexString(m_plugin, id, 1, buffer.data(), kStringBuffer);
    // Terminates the last byte in case the host fills all 255 bytes, so the string holds at most
    // 254 characters.
    buffer[kStringBuffer - 1] = 0;
    return std::string(buffer.data());
}

void _dialog_base::_on_dialog_event(ADMDialogRef dialog, ADMNotifierRef notifier) {
    // Called by the host: nothing may escape into it.
    try {
        // A close-box hit ends the modal loop as a cancel (item 2), the same result close() gives;
        // every other notification gets the host's default handling.
        if (sADMNotify.get().IsNotifierType(notifier, vav_host::kCloseHitNotifier))
            sADMDialog.get().EndModal(dialog, kCancelItem, true);
        else
            sADMDialog.get().DefaultNotify(dialog, notifier);
    } catch (...) {
    }
}

_dialog_base* _dialog_base::get_dialog(ADMItemRef item) {
    ADMDialogRef dialog = sADMItem.get().GetDialog(item);
    // The cast holds only for dialogs made by _dialog_base, whose user data is the this passed at
    // creation.
    return static_cast<_dialog_base*>(sADMDialog.get().GetUserData(dialog));
}

}  // namespace vov::velmora::ui
