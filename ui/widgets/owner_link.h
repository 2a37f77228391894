#pragma once
// A widget's one link from a signal of its own to a slot of its parent
// (its owner), recorded on the widget so that a program write can run
// without it: the slider beside a number field moves the field quietly, and
// the field the slider, without each answering the other.
//
//   makeOwnerLink(*field, SLOT(setValueBrightness(QString)), SIGNAL(textChanged(QString)));
//   {
//       const ownerLinkCut quiet(*field);   // the owner's slot stays out
//       field->setText(text);
//   }                                       // the link is back
//
// The texts are Qt's SIGNAL/SLOT texts, with their method-code prefix.

#include <QByteArray>

class QObject;

// Connects `signal` of `widget` to `slot` of its parent and records the
// pair; false, recording nothing, without a parent or when Qt refuses.
bool makeOwnerLink(QObject& widget, const char* slot, const char* signal);
// The slot recorded by makeOwnerLink ("1setValue(int)"); empty when none.
QByteArray ownerSlot(const QObject& widget);

// Cuts the recorded link, when it is made, for its own lifetime; with `cut`
// false it does nothing.
class ownerLinkCut {
public:
    explicit ownerLinkCut(QObject& widget, bool cut = true);
    ~ownerLinkCut();
    ownerLinkCut(const ownerLinkCut&) = delete;
    ownerLinkCut& operator=(const ownerLinkCut&) = delete;

private:
    QObject& m_widget;
    QByteArray m_slot;
    QByteArray m_signal;
    bool m_cut = false;
};
