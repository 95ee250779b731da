// Text that must never be read as markup. Qt guesses: a QLabel, a message
// box or an input dialog shows a text as rich text when it looks like HTML,
// and rich text can load images and show links. Anything that may carry a
// message's words (subjects, senders, server replies) goes through these.
#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace orvel::gui {

// A label owned by `parent` that shows `text` literally and opens no link.
QLabel* MakePlainLabel(const QString& text, QWidget& parent);
// Makes an existing label literal (a label a dialog built itself).
void MakePlain(QLabel& label);
// Makes every label inside `widget` literal: for dialogs Qt builds, such as
// QInputDialog, which offers no text format of its own.
void MakeLabelsPlain(QWidget& widget);

// A tooltip that shows `text` literally: Qt reads a tooltip that looks like
// HTML as rich text, so the text goes in escaped.
QString PlainToolTip(const QString& text);
// A menu or button caption that shows `text` literally: "&" marks a
// shortcut there, so it is doubled.
QString PlainCaption(QString text);

// The program's texts break lines with CR or CR LF; Qt's widgets with LF.
QString WithNewlines(QString text);

}  // namespace orvel::gui
