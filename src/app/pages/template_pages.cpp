/*
 * Two pages over a TemplateBook. BouncingTemplatesPage gives each template kind a tab with an
 * editable name selector and a text editor. Picks, typed names and text edits are forwarded to the
 * book, and the showing_ flag marks fills done by the page itself so they are not forwarded back.
 * Leaving an editor, by focus loss or by hiding the page, calls the book's LeaveEditor with the
 * prompt. Showing the page refills from the book unless the book reports a modification.
 * ZarovovezuPage binds two option controls and shows the Heavy template's name and text read-only,
 * refreshed only when CopyHeavyTemplateName is called.
 */
#include "app/pages/template_pages.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvel::gui {

namespace {

// Template files hold the system's 8-bit text; the editors show lines.
QString ShownText(const std::string& text) {
    // Converts with the local 8-bit codec, then turns CRLF into LF and drops one trailing newline;
    // for example "Dear\r\nSir\r\n" becomes "Dear\nSir".
    QString shown = QString::fromLocal8Bit(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (shown.endsWith(QLatin1Char('\n'))) shown.chop(1);
    return shown;
}

// Text goes back with the editor's "\n" line ends; CRLF is not restored here.
std::string CoreText(const QString& shown) { return shown.toLocal8Bit().toStdString(); }

QString Qs(std::string_view s) {
    return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size()));
}

QStringList Items(const StringList& names) {
    QStringList items;
    for (const std::string& n : names) items << QString::fromLocal8Bit(n);
    return items;
}

// The objects' names of a kind's selector and editor: its list file's stem.
QString Stem(TemplateKind kind) {
    QString stem = Qs(TemplateListFile(kind));
    // Removes the last four characters, the extension, so "x.ovt" gives "x".
    stem.chop(4);  // ".ovt"
    return stem;
}

QPlainTextEdit* MakeEditor(QWidget* parent) {
    auto* editor = new QPlainTextEdit(parent);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    return editor;
}

}  // namespace

BouncingTemplatesPage::BouncingTemplatesPage(TemplateBook& book, Prompt& prompt, QWidget* parent)
    : QWidget(parent), book_(book), prompt_(prompt) {
    auto* layout = new QVBoxLayout(this);
    auto* kinds = new QTabWidget(this);
    kinds->setObjectName(QStringLiteral("TemplateKinds"));
    for (const TemplateKind kind : kTemplateKinds)
        kinds->addTab(MakeKindPage(kind), Qs(TemplateKindCaption(kind)));
    layout->addWidget(kinds);
    ShowBook();
}

QWidget* BouncingTemplatesPage::MakeKindPage(TemplateKind kind) {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    KindControls c;
    c.selector = new QComboBox(page);
    c.selector->setEditable(true);
    c.selector->setInsertPolicy(QComboBox::NoInsert);
    // Selectors are named cmb plus the stem and editors mm plus the stem.
    c.selector->setObjectName(QStringLiteral("cmb%1").arg(Stem(kind)));
    c.editor = MakeEditor(page);
    c.editor->setObjectName(QStringLiteral("mm%1").arg(Stem(kind)));
    // The page filters the editor's events so that eventFilter sees its focus-out.
    c.editor->installEventFilter(this);
    layout->addWidget(c.selector);
    layout->addWidget(c.editor, 1);
    // activated comes only from a user choice, not from setCurrentIndex, so refills in ShowKind do
    // not pick in the book.
    connect(c.selector, &QComboBox::activated, this, [this, kind](int index) {
        book_.Pick(kind, index);
        ShowText(kind);
    });
    // editTextChanged also fires during clear and setEditText in ShowKind; showing_ keeps those
    // from reaching TypeName.
    connect(c.selector, &QComboBox::editTextChanged, this, [this, kind](const QString& name) {
        if (!showing_) book_.TypeName(kind, CoreText(name));
    });
    connect(c.editor, &QPlainTextEdit::textChanged, this, [this, kind] {
        if (!showing_) book_.EditText(kind, CoreText(controls_[kind].editor->toPlainText()));
    });
    controls_[kind] = c;
    return page;
}

void BouncingTemplatesPage::ShowBook() {
    for (const TemplateKind kind : kTemplateKinds) ShowKind(kind);
}

void BouncingTemplatesPage::ShowKind(TemplateKind kind) {
    const KindControls& c = controls_[kind];
    // Raised around the selector fill and lowered before ShowText, which sets the flag again
    // itself.
    showing_ = true;
    c.selector->clear();
    c.selector->addItems(Items(book_.Names(kind)));
    c.selector->setCurrentIndex(book_.Selected(kind));
    // The edit text is set after the index, so the book's current name replaces the item text,
    // even when it is not in the list.
    c.selector->setEditText(QString::fromLocal8Bit(book_.CurrentName(kind)));
    showing_ = false;
    ShowText(kind);
}

void BouncingTemplatesPage::ShowText(TemplateKind kind) {
    QPlainTextEdit* editor = controls_[kind].editor;
    const QString text = ShownText(book_.Text(kind));
    // When the text is unchanged the editor is left alone, so its cursor and undo history survive.
    if (editor->toPlainText() == text) return;
    showing_ = true;
    editor->setPlainText(text);
    showing_ = false;
}

bool BouncingTemplatesPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut)
        for (const auto& [kind, c] : controls_)
            if (c.editor == watched) book_.LeaveEditor(kind, prompt_);
    return QWidget::eventFilter(watched, event);
}

void BouncingTemplatesPage::showEvent(QShowEvent* event) {
    // Unless an edit is still waiting for its answer, show what the menus chose.
    if (!book_.Modified()) ShowBook();
    QWidget::showEvent(event);
}

void BouncingTemplatesPage::hideEvent(QHideEvent* event) {
    // Leaving the page leaves the editor, even where no focus change is told.
    for (const auto& [kind, c] : controls_)
        if (c.editor->hasFocus()) book_.LeaveEditor(kind, prompt_);
    QWidget::hideEvent(event);
}

ZarovovezuPage::ZarovovezuPage(TemplateBook& book, config::Options& options, QWidget* parent)
    : QWidget(parent), book_(book), binder_(options, this) {
    auto* layout = new QVBoxLayout(this);
    auto* bounceAll = new QCheckBox(
        QStringLiteral("Bounce all overweight messages using the following template:"), this);
    bounceAll->setObjectName(QStringLiteral("cbBounceallHeavy"));
    templateBox_ = new QComboBox(this);
    templateBox_->setObjectName(QStringLiteral("cmbzarovovezu"));
    // The Heavy selector decides; this box only shows its choice.
    templateBox_->setEditable(false);
    text_ = MakeEditor(this);
    text_->setObjectName(QStringLiteral("mmzarovovezu"));
    text_->setReadOnly(true);
    auto* limitRow = new QFormLayout;
    auto* limit = new QSpinBox(this);
    limit->setObjectName(QStringLiteral("SEMaxHeavySize"));
    // The limit runs from 0 to 1000 in steps of 50.
    limit->setRange(0, 1000);
    limit->setSingleStep(50);
    limitRow->addRow(QStringLiteral("Maximum message size in Kb:"), limit);
    layout->addWidget(bounceAll);
    layout->addWidget(templateBox_);
    layout->addWidget(text_, 1);
    layout->addLayout(limitRow);
    // Both controls are bound by their stored value names; the template box and text are not
    // bound.
    binder_.Bind(*bounceAll, "Travel Bounce all Heavy");
    binder_.Bind(*limit, "Maximum Size for Travelling");
    CopyHeavyTemplateName();
}

void ZarovovezuPage::CopyHeavyTemplateName() {
    templateBox_->clear();
    templateBox_->addItems(Items(book_.Names(TemplateKind::Heavy)));
    const QString name = QString::fromLocal8Bit(book_.CurrentName(TemplateKind::Heavy));
    int index = templateBox_->findText(name);
    // A current name that is not in the book's list is appended as an extra item, so the box still
    // shows it.
    if (index < 0) {
        templateBox_->addItem(name);
        index = templateBox_->count() - 1;
    }
    templateBox_->setCurrentIndex(index);
    text_->setPlainText(ShownText(book_.Text(TemplateKind::Heavy)));
}

}  // namespace orvel::gui
