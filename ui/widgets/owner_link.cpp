/*
 * Records the owner link as two dynamic properties holding the SIGNAL and SLOT texts, which
 * ownerLinkCut reads to cut exactly that pair.
 */
#include "ui/widgets/owner_link.h"

#include <QObject>
#include <QVariant>

namespace {
const char* const kSlotProperty = "slotValueChanged";
const char* const kSignalProperty = "signalValueChanged";
}  // namespace

bool makeOwnerLink(QObject& widget, const char* slot, const char* signal) {
    QObject* owner = widget.parent();
    if (!owner || !slot || !signal) return false;
    if (!QObject::connect(&widget, signal, owner, slot)) return false;
    // Recorded only after Qt connects, so a failed call keeps any earlier pair; a later success
    // overwrites it.
    widget.setProperty(kSlotProperty, QByteArray(slot));
    widget.setProperty(kSignalProperty, QByteArray(signal));
    return true;
}

QByteArray ownerSlot(const QObject& widget) { return widget.property(kSlotProperty).toByteArray(); }

ownerLinkCut::ownerLinkCut(QObject& widget, bool cut) : m_widget(widget) {
    if (!cut || !widget.parent()) return;
    m_slot = ownerSlot(widget);
    m_signal = widget.property(kSignalProperty).toByteArray();
    // Disconnecting a link that is not made changes nothing and says so.
    if (!m_signal.isEmpty())
        m_cut = QObject::disconnect(&widget, m_signal.constData(), widget.parent(), m_slot.constData());
}

ownerLinkCut::~ownerLinkCut() {
    // Reconnects only what the constructor disconnected, so a cut never creates a link that was
    // not made.
    if (m_cut) QObject::connect(&m_widget, m_signal.constData(), m_widget.parent(), m_slot.constData());
}
