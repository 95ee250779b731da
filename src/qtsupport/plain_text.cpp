/*
 * Forces texts to show literally. Labels get plain text with link access removed from their
 * interaction flags. Tooltips are HTML-escaped inside a pre-wrap paragraph. Captions double their
 * ampersands. Line breaks become LF.
 */
#include "qtsupport/plain_text.hpp"

#include <QLabel>

namespace orvel::gui {

QLabel* MakePlainLabel(const QString& text, QWidget& parent) {
    auto* label = new QLabel(&parent);  // Qt's ownership: the parent deletes it
    MakePlain(*label);
    label->setText(text);
    return label;
}

void MakePlain(QLabel& label) {
    label.setTextFormat(Qt::PlainText);
    label.setOpenExternalLinks(false);
    // Only the two link flags are cleared, so any other interaction the label already allowed
    // stays.
    label.setTextInteractionFlags(label.textInteractionFlags() & ~Qt::LinksAccessibleByMouse &
                                  ~Qt::LinksAccessibleByKeyboard);
}

void MakeLabelsPlain(QWidget& widget) {
    for (QLabel* label : widget.findChildren<QLabel*>()) MakePlain(*label);
}

QString PlainToolTip(const QString& text) {
    if (text.isEmpty()) return text;
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

QString PlainCaption(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

QString WithNewlines(QString text) {
    // CR LF goes first, so its CR does not turn into a second line break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace orvel::gui
