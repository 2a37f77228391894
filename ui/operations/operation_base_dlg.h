#pragma once
// The base of every operation dialog: the frame (a tool window titled with
// the operation's name), the content grid the concrete dialog fills, the
// error line, the button row (Presets menu, Preview box, Cancel, OK), the
// live-preview protocol with the main window, OK/Cancel/Reset, the veto on
// closing, the shortcuts and the queries of the main window by method name.
//
// Preview status: 0 nothing asked for yet, 1 the view shows the unedited
// image while a computed preview still matches, 2 the values changed (or the
// last computation failed or was cancelled), 3 the view shows the computed
// preview. The dialog sends its operation with a status through
// operationPreview; the window computes on 2 and sets the status back (3 on
// success, 2 otherwise), shows the kept result on 3 and the unedited image
// on 1. The Preview box is checked for 3 and unchecked for 1 and 2.
//
// OK stores the values as the operation's recent preset, emits operationOk
// and closes; every other way of closing (Cancel, Escape, Ctrl+F4, the
// title bar) first asks operationCanceled, whose receiver may keep the
// dialog open. Return and Enter run OK only while OK is enabled. While the
// Presets button shows, holding Alt turns Cancel into Reset (defaultPreset).
//
// A concrete dialog adds its controls to gridLayout(), returns its operation
// from _get_operations() and overrides the virtual operations it needs;
// its validated fields and sliders report to the slots below.

#include <functional>

#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include "core/records/operation_ui.h"
#include "core/presets/preset_item.h"
#include "ui/dialogs/custom_dialog.h"
#include "ui/view/gl_scene.h"
#include "vivirovar/color.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QPresetMenu;
class _historic_image;

class operationBaseDlg : public CustomDialog {
    Q_OBJECT

public:
    enum preview_status { PREVIEW_NONE = 0, PREVIEW_SOURCE = 1, PREVIEW_BUSY = 2, PREVIEW_RESULT = 3 };
    using e_operation_type = _operation_ui::e_operation_type;

    operationBaseDlg(QWidget* parent, e_operation_type type);
    ~operationBaseDlg() override;

    e_operation_type getType() const { return m_type; }
    preview_status getPreviewStatus() const { return m_status; }
    bool isPreviewed() const { return m_status == PREVIEW_RESULT; }
    // Stores the status; 1 and 2 uncheck the Preview box, 3 checks it, 0
    // leaves it. Emits nothing.
    void setPreviewStatus(preview_status status);
    // Asks for a new preview (status 2).
    void previewOperation();
    // After a change of the values: a new preview while the Preview box is
    // checked, else the shown preview counts as stale (status 2).
    void previewIfChecked();

    // Starts the 100 ms button timer, updates the buttons, shows the dialog
    // and reports it visible.
    virtual void show();
    // p in image pixels, from one of the dialog's pipettes.
    virtual void clickedPipette(const QPoint& p);
    // True when the values would leave the image unchanged: OK is disabled
    // and the Preview box sends nothing.
    virtual bool isDefault() const;
    // Called before every button update: a place to refresh a hint line.
    virtual void showInfoMessage();
    // True when every input is usable; the base: no error is shown.
    virtual bool checkRanges();
    // Puts every control back to its default and asks for a preview.
    virtual void defaultPreset();
    virtual void createPreset(_preset_item& preset);
    virtual void applyPreset(const _preset_item& preset);
    // Releases the dialog's own pipette button.
    virtual void uncheckPipette();
    // The operation the current values describe.
    virtual _operation_ui _get_operations() = 0;

    QString getErrorMsg() const;
    void showErrorMsg(const QString& text);
    void showErrorMsgIncorrectInput();
    void hideErrorMsg();
    bool hasError() const;

    // The main window's answers, asked by method name on the parent; 0 (or
    // null) when the parent cannot answer.
    _historic_image* getImage() const;
    float getB0() const;
    int getRadius() const;
    float getExposure() const;
    void getImageDimensions(int& width, int& height) const;
    // The colour of pixel p of the current image; there must be one.
    vov::color::_Vav getImageVavXY(const QPoint& p) const;

    QPresetMenu* presetMenu() const { return m_presetMenu; }

public slots:
    // The Preview box, the OK and the Cancel buttons' handlers.
    void checkButtons();
    void sliderDblclkReleased();
    void editingFinished();
    void sendOperationPreview(operationBaseDlg::preview_status status);
    void on_previewButton_clicked();
    void on_cancelButton_clicked();
    // Resets the process-wide progress reporter, stores the recent preset,
    // asks for the operation and closes the dialog.
    void on_okButton_clicked();
    void on_resetButton_clicked();
    void presetApply(const _preset_item& preset);
    void presetCreate(_preset_item& preset);
    void presetDefault();
    // A user edit of one of the dialog's fields: a shown preview is dropped.
    void textEdited(const QString& text);
    void isValidInput(bool valid);
    void setCancelToReset();
    void setResetToCancel();
    // Program calls: accept() is OK, reject() closes as Cancel does.
    void accept() override;
    void reject() override;

signals:
    void operationPreview(const _operation_ui& op, const operationBaseDlg::preview_status& status);
    void operationOk(const _operation_ui& op);
    // The receiver may set accept to false to keep the dialog open.
    void operationCanceled(bool& accept);
    void setCurrentPipetteTool(enumToolType tool, bool on);
    void setEnabledOk(bool enabled);
    void operationDlgVisible(bool visible);
    void changeDisplayBrightness(float ev);

protected:
    QGridLayout* gridLayout() const { return m_grid; }
    QPushButton* presetsButton() const { return m_presetsButton; }
    QCheckBox* previewButton() const { return m_previewBox; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QLabel* errorLine() const { return m_errorLine; }
    // A dialog with OK or Cancel handling of its own (its buttons are not
    // wired by the base, or are rewired here): the buttons and the
    // shortcuts run these instead of the base's.
    void setOkHandler(std::function<void()> handler);
    void setCancelHandler(std::function<void()> handler);

    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Watches the application's keys for those an open popup of this dialog
    // takes (see makeShortcuts).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void makeShortcuts();
    // Whether the object is inside a popup of this dialog (a drop-down
    // list, the Presets menu).
    bool inOwnPopup(QObject* object) const;
    void wireCancelButton(std::function<void()> handler);

    QTimer* m_timer = nullptr;
    QGridLayout* m_grid = nullptr;
    QPushButton* m_presetsButton = nullptr;
    QCheckBox* m_previewBox = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QLabel* m_errorLine = nullptr;
    QPresetMenu* m_presetMenu = nullptr;
    bool m_cancelOnClose = true;
    // The key last offered to one of this dialog's popups; none when the
    // last key went elsewhere.
    QKeyCombination m_popupKey;
    preview_status m_status = PREVIEW_NONE;
    e_operation_type m_type;
    std::function<void()> m_okHandler;
    std::function<void()> m_cancelHandler;
    QMetaObject::Connection m_okLink;
    QMetaObject::Connection m_cancelLink;
};

