/*
 * Builds the message viewer page once and refills it from the viewer model whenever the model
 * reports a change. The constructor lays out the header grid, verdict panel, button row,
 * attachment list and three text views, then registers the page as the model's observer and
 * renders once. Render reads ViewerContent and sets every widget, with RenderTexts mapping
 * highlight byte offsets to on-screen positions through ShownLines. Each click runs through
 * Forward, which asks the command gate before calling the model or the desktop services. The
 * selection popup records which text view asked for it, and AddSelection later reads that view.
 */
#include "app/pages/viewer_page.hpp"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/bridge/display_text.hpp"
#include "app/bridge/drawn_images.hpp"
#include "qtsupport/plain_text.hpp"

namespace orvel::gui {

namespace {

// Image index handed to SmallImage for the icon of each attachment row.
constexpr int kAttachmentImage = 2;

// Shorthand for DisplayText without a charset, used for every model string that is neither a
// message header nor the message text.
QString Q(std::string_view text) { return DisplayText(text); }

// The header field as written, in its charsets; the record's field when
// the message wrote none.
QString HeaderText(const std::string& written, const std::string& field,
                   const std::string& textCharset) {
    return written.empty() ? DisplayText(field, textCharset)
                           : HeaderDisplayText(written, textCharset);
}

// The lines as one text with Qt's line breaks, and where the byte offsets
// of `offsets` fall in it.
MappedText ShownLines(const StringList& lines, const std::string& charset,
                      const std::vector<std::size_t>& offsets = {}) {
    // DisplayTextMapped returns the joined text and, for each byte offset in `offsets`, its
    // position in that QString; the loop below corrects those positions for the CRs it removes.
    MappedText mapped = DisplayTextMapped(JoinLines(lines), charset, offsets);
    // CR LF becomes LF: the positions after each dropped CR move back.
    std::vector<qsizetype> shift(static_cast<std::size_t>(mapped.text.size()) + 1, 0);
    QString text;
    text.reserve(mapped.text.size());
    qsizetype dropped = 0;
    for (qsizetype i = 0; i < mapped.text.size(); ++i) {
        // Recorded before this character is judged, so a position on a dropped CR lands on the LF
        // after it. Example: in "a\r\nb" the position 3 of b has shift[3] = 1, so b sits at 2 in
        // "a\nb".
        shift[static_cast<std::size_t>(i)] = dropped;
        const QChar ch = mapped.text.at(i);
        if (ch == QLatin1Char('\r')) {
            // Only a CR directly followed by LF is dropped; a lone CR becomes an LF, which keeps
            // the length, so later positions need no shift for it.
            if (i + 1 < mapped.text.size() && mapped.text.at(i + 1) == QLatin1Char('\n')) {
                ++dropped;
                continue;
            }
            text += QLatin1Char('\n');
            continue;
        }
        text += ch;
    }
    // The end entry holds every dropped CR, for positions at the very end of the text.
    shift.back() = dropped;
    // The text ends with a line break that shows nothing.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    for (qsizetype& p : mapped.positions)
        p = std::min(p - shift[static_cast<std::size_t>(p)], text.size());
    mapped.text = text;
    return mapped;
}

// ButtonFace, and any value not listed, falls back to the palette's button colour.
QColor PanelColourOf(PanelColour colour, const QPalette& palette) {
    switch (colour) {
        case PanelColour::LightRed:
            return QColor(255, 128, 128);
        case PanelColour::MoneyGreen:
            return QColor(192, 220, 192);
        case PanelColour::ButtonFace:
            break;
    }
    return palette.color(QPalette::Button);
}

// "EML files|*.eml|MSG files|*.msg" as Qt writes a filter list.
QString QtFilter(const std::string& filter) {
    // Parts alternate caption and pattern, so the example becomes "EML files (*.eml);;MSG files
    // (*.msg)". An odd last part without a pattern is dropped, and an empty filter gives an empty
    // string.
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    return filters.join(QStringLiteral(";;"));
}

// The default SavePathAsker: a modal save dialog that returns the first chosen file, or an empty
// string when cancelled or when nothing was chosen.
QString AskWithFileDialog(QWidget& parent, const SaveDialogSetup& setup, const QString& folder) {
    QFileDialog dialog(&parent, QString::fromStdString(setup.title), folder,
                       QtFilter(setup.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog adds this suffix when the user types a name without an extension.
    dialog.setDefaultSuffix(QString::fromStdString(setup.defaultExtension));
    dialog.selectFile(DisplayText(setup.suggestedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

QLabel* HeaderLabel(const char* name, QWidget& parent) {
    QLabel* label = MakePlainLabel({}, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // An ignored width lets a long header value be cut off instead of widening the whole grid.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// The selected text of a text view, lines broken by LF.
QString SelectedText(QWidget* view) {
    // A null view, or one of another kind, gives an empty string, since both casts then yield
    // null.
    QString text;
    if (auto* edit = qobject_cast<QTextEdit*>(view))
        text = edit->textCursor().selectedText();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(view))
        text = plain->textCursor().selectedText();
    // QTextCursor reports line breaks inside a selection as Unicode separator characters; both
    // kinds become LF here.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

}  // namespace

ViewerPage::ViewerPage(Ports ports, QWidget* parent)
    : QWidget(parent), ports_(std::move(ports)), askSavePath_(AskWithFileDialog) {
    setObjectName(QStringLiteral("TabViewer"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildHeader());
    layout->addWidget(BuildVerdict());
    layout->addWidget(BuildButtons());
    layout->addWidget(BuildAttachments());
    layout->addWidget(BuildTexts(), 1);
    // Must follow BuildTexts: the menu is attached to memo1_, richEdit1_ and source_, which are
    // null until then.
    BuildSelectionMenu();
    // Registered only after every widget exists, because ViewerChanged calls Render, which writes
    // to all of them.
    ports_.viewer.SetObserver(this);
    Render();
}

QWidget* ViewerPage::BuildHeader() {
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    // Each row pairs its caption with the member that receives the created value label.
    struct Row {
        const char* caption;
        const char* name;
        QLabel** label;
    };
    const Row rows[] = {{"From:", "LabelFrom", &labelFrom_},
                        {"Subject:", "LabelSubject", &labelSubject_},
                        {"To:", "LabelTo", &labelTo_},
                        {"CC:", "LabelCC", &labelCc_},
                        {"Sender:", "LabelSender", &labelSender_},
                        {"Date:", "LabelDate", &labelDate_},
                        {"Reply-To:", "LabelReplyTo", &labelReplyTo_},
                        {"In-Reply-To:", "LabelInReplyTo", &labelInReplyTo_},
                        {"Message-ID:", "LabelMsgId", &labelMsgId_},
                        {"Return-Path:", "LabelReturnPath", &labelReturnPath_},
                        {"Content-Type:", "labelContentType", &labelContentType_},
                        {"Encoding:", "LabelEncoding", &labelEncoding_}};
    // The five fields a message writes most: their own rows; the others two by two.
    int at = 0;
    for (const Row& row : rows) {
        // The first five rows take grid rows 0 to 4 at column 0; the rest fill pairs of cells.
        // Example: Date (at 5) goes to row 5, column 0, Reply-To (at 6) to row 5, column 2,
        // Encoding (at 11) to row 8, column 0.
        const int r = at < 5 ? at : 5 + (at - 5) / 2;
        const int column = at < 5 ? 0 : ((at - 5) % 2) * 2;
        grid->addWidget(MakePlainLabel(QString::fromLatin1(row.caption), *box), r, column);
        *row.label = HeaderLabel(row.name, *box);
        // Value labels sit right of their captions; the first five span columns 1 to 3.
        grid->addWidget(*row.label, r, column + 1, 1, at < 5 ? 3 : 1);
        ++at;
    }
    // Only the value columns stretch, so captions keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return box;
}

QWidget* ViewerPage::BuildVerdict() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    reasonPanel_ = new QPushButton(box);
    reasonPanel_->setObjectName(QStringLiteral("DCReason"));
    // Background fill on a flat button lets the Button and Window colours set in Render show as
    // the panel's colour.
    reasonPanel_->setAutoFillBackground(true);
    reasonPanel_->setFlat(true);
    reasonPanel_->setMinimumWidth(70);
    connect(reasonPanel_, &QPushButton::clicked, this, [this] {
        // A click on the panel is gated as MarkMessages before the model hears of it.
        Forward(Command::MarkMessages, [this] { ports_.viewer.tlbtndeleteClick(); });
    });
    row->addWidget(reasonPanel_);
    auto* texts = new QVBoxLayout;
    summary_ = MakePlainLabel({}, *box);
    summary_->setObjectName(QStringLiteral("Label33"));
    summary_->setWordWrap(true);
    texts->addWidget(summary_);
    details_ = new QPlainTextEdit(box);
    details_->setObjectName(QStringLiteral("memoMsgDetails"));
    details_->setReadOnly(true);
    // Caps the details box at five text lines.
    details_->setMaximumHeight(details_->fontMetrics().lineSpacing() * 5);
    texts->addWidget(details_);
    row->addLayout(texts, 1);
    return box;
}

QWidget* ViewerPage::BuildButtons() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), box);
        b->setObjectName(QString::fromLatin1(name));
        row->addWidget(b);
        return b;
    };
    redButton_ = button("btnRedtext", "Red");
    connect(redButton_, &QPushButton::clicked, this,
            [this] { Forward(Command::ViewMessage, [this] { ports_.viewer.btnRedtextClick(); }); });
    rawButton_ = button("btnrawtext", "TXT");
    connect(rawButton_, &QPushButton::clicked, this,
            [this] { Forward(Command::ViewMessage, [this] { ports_.viewer.btnrawtextClick(); }); });

    badWords_ = new QComboBox(box);
    badWords_->setObjectName(QStringLiteral("cmbBadWords"));
    badWords_->setEditable(true);
    // Editable with a read-only line edit, so Render can show badWordsText even when it is not one
    // of the listed words while the user cannot type.
    badWords_->lineEdit()->setReadOnly(true);
    badWords_->setMinimumContentsLength(24);
    row->addWidget(badWords_, 1);

    urlsButton_ = new QToolButton(box);
    urlsButton_->setObjectName(QStringLiteral("tlbtnHtmllinks"));
    urlsButton_->setText(QStringLiteral("URLs"));
    linksMenu_ = new QMenu(urlsButton_);
    linksMenu_->setObjectName(QStringLiteral("popHTMLlinks"));
    urlsButton_->setMenu(linksMenu_);
    // The menu only lists the links; one opens when the user clicks it.
    urlsButton_->setPopupMode(QToolButton::InstantPopup);
    row->addWidget(urlsButton_);

    unsubButton_ = button("btnunsub", "Unsub.");
    // Unsubscribe, Save and OpenCopy each pass through Forward themselves.
    connect(unsubButton_, &QPushButton::clicked, this, [this] { Unsubscribe(); });
    connect(button("ButtonSave", "SAVE"), &QPushButton::clicked, this, [this] { Save(); });
    connect(button("ButtonOpen", "OPEN"), &QPushButton::clicked, this, [this] { OpenCopy(); });
    return box;
}

QWidget* ViewerPage::BuildAttachments() {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("DCHdAttachments"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    attachmentsPicture_ = new QLabel(box);
    attachmentsPicture_->setObjectName(QStringLiteral("DCHdAttachmentsPicture"));
    attachmentsPicture_->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16));
    header->addWidget(attachmentsPicture_);
    attachmentsCaption_ = MakePlainLabel({}, *box);
    attachmentsCaption_->setObjectName(QStringLiteral("DCHdAttachmentsCaption"));
    header->addWidget(attachmentsCaption_, 1);
    column->addLayout(header);
    attachments_ = new QListWidget(box);
    attachments_->setObjectName(QStringLiteral("LVAttached"));
    attachments_->setMaximumHeight(80);
    connect(attachments_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = attachments_->row(item);
        // A row of -1 means the item is not in the list; such a click is ignored.
        if (row < 0) return;
        // The list row is passed as the attachment's index, so the list must stay in the order of
        // the model's attachments, which Render keeps.
        Forward(Command::ShowAttachment,
                [this, row] { ports_.viewer.LVAttachedClick(static_cast<std::size_t>(row)); });
    });
    column->addWidget(attachments_);
    return box;
}

QWidget* ViewerPage::BuildTexts() {
    auto* splitter = new QSplitter(Qt::Vertical, this);
    // Both text edits are read-only plain views without undo; richEdit1_ differs only by the
    // formats RenderTexts lays on its document.
    auto textView = [this](const char* name) {
        auto* view = new QTextEdit(this);
        view->setObjectName(QString::fromLatin1(name));
        view->setReadOnly(true);
        view->setAcceptRichText(false);
        view->setUndoRedoEnabled(false);
        return view;
    };
    memo1_ = textView("memo1");
    richEdit1_ = textView("RichEdit1");
    source_ = new QPlainTextEdit(this);
    source_->setObjectName(QStringLiteral("source"));
    source_->setReadOnly(true);
    // No wrap keeps each raw line of the message on one screen line.
    source_->setLineWrapMode(QPlainTextEdit::NoWrap);
    splitter->addWidget(memo1_);
    splitter->addWidget(richEdit1_);
    splitter->addWidget(source_);
    return splitter;
}

void ViewerPage::BuildSelectionMenu() {
    selectionMenu_ = new QMenu(this);
    selectionMenu_->setObjectName(QStringLiteral("PopmnBidtect"));
    const std::pair<const char*, PersonalList> items[] = {
        {"Add Selection to &Forbidden Headers List", PersonalList::Forbidden},
        {"Add Selection to &Protected Headers List", PersonalList::Protected},
        {"&Ban Selection Anywhere", PersonalList::Overbid},
        {"Pro&Tect Selection Anywhere", PersonalList::Overtect}};
    for (const auto& [caption, list] : items) {
        // Each action carries its own list into AddSelection.
        const PersonalList target = list;
        connect(selectionMenu_->addAction(QString::fromLatin1(caption)), &QAction::triggered, this,
                [this, target] { AddSelection(target); });
    }
    for (QWidget* view : std::initializer_list<QWidget*>{memo1_, richEdit1_, source_}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
            // The view is remembered before the popup opens, so AddSelection reads the selection
            // of the view that was right-clicked.
            selectionSource_ = view;
            selectionMenu_->popup(view->mapToGlobal(at));
        });
    }
}

void ViewerPage::Forward(Command command, const std::function<void()>& run) {
    // With no gate set every command runs; otherwise `run` is dropped when the gate refuses.
    if (!ports_.allows || ports_.allows(command)) run();
}

void ViewerPage::ViewerChanged() { Render(); }

void ViewerPage::Render() {
    const ViewerContent& c = ports_.viewer.Content();
    // These five fields can carry the message's own encoded headers, so they go through HeaderText
    // and also show their full text as a tooltip.
    const std::pair<QLabel*, QString> hinted[] = {
        {labelFrom_, HeaderText(c.written.from, c.from, c.textCharset)},
        {labelSubject_, HeaderText(c.written.subject, c.subject, c.textCharset)},
        {labelTo_, HeaderText(c.written.to, c.to, c.textCharset)},
        {labelCc_, HeaderText(c.written.cc, c.cc, c.textCharset)},
        {labelSender_, HeaderText(c.written.sender, c.sender, c.textCharset)}};
    for (const auto& [label, text] : hinted) {
        label->setText(text);
        label->setToolTip(PlainToolTip(text));
    }
    const std::pair<QLabel*, const std::string*> plain[] = {{labelDate_, &c.date},
                                                            {labelReplyTo_, &c.replyTo},
                                                            {labelInReplyTo_, &c.inReplyTo},
                                                            {labelMsgId_, &c.messageId},
                                                            {labelReturnPath_, &c.returnPath},
                                                            {labelContentType_, &c.contentType},
                                                            {labelEncoding_, &c.encoding}};
    // The other seven are shown as stored, with no tooltip.
    for (const auto& [label, text] : plain) label->setText(Q(*text));

    // The subject and sender lines of the details read as the labels do.
    QStringList details;
    for (const std::string& line : c.details) details << Q(line);
    // The first two detail lines are taken as the subject and sender lines; each is replaced only
    // when there are at least two lines and the message wrote that header, otherwise the model's
    // line stays.
    if (details.size() >= 2 && !c.written.subject.empty())
        details[0] =
            QStringLiteral("SUBJECT: ") + HeaderDisplayText(c.written.subject, c.textCharset);
    if (details.size() >= 2 && !c.written.from.empty())
        details[1] = QStringLiteral("FROM: ") + HeaderDisplayText(c.written.from, c.textCharset);
    details_->setPlainText(details.join(QLatin1Char('\n')));

    reasonPanel_->setText(Q(c.percentCaption));
    reasonPanel_->setToolTip(PlainToolTip(Q(c.reason)));
    QPalette palette = reasonPanel_->palette();
    // Taken from the page's palette, not the button's, so ButtonFace follows the page; Button and
    // Window are both set since either may paint the flat button.
    const QColor colour = PanelColourOf(c.panel, QWidget::palette());
    palette.setColor(QPalette::Button, colour);
    palette.setColor(QPalette::Window, colour);
    reasonPanel_->setPalette(palette);
    summary_->setText(Q(c.summary));

    attachmentsCaption_->setText(Q(c.attachmentsCaption));
    QPalette captionPalette = attachmentsCaption_->palette();
    // Red only when the model flags the caption; otherwise the page's normal text colour, so an
    // earlier red is cleared.
    captionPalette.setColor(
        QPalette::WindowText,
        c.attachmentsCaptionRed ? QColor(Qt::red) : QWidget::palette().color(QPalette::WindowText));
    attachmentsCaption_->setPalette(captionPalette);
    attachmentsPicture_->setVisible(c.attachmentsPicture);
    // Rebuilt only for another message: a click in the list changes the page
    // from inside the list's own click.
    QStringList names;
    for (const std::string& name : c.attachments) names << Q(name);
    QStringList listed;
    for (int i = 0; i < attachments_->count(); ++i) listed << attachments_->item(i)->text();
    if (names != listed) {
        attachments_->clear();
        for (const QString& name : names)
            attachments_->addItem(new QListWidgetItem(QIcon(SmallImage(kAttachmentImage)), name));
    }
    // Collapsing hides the list but keeps its items.
    attachments_->setVisible(!c.attachmentsCollapsed);

    // The word list is rebuilt on every render; setEditText afterwards sets the edit field to the
    // model's text whatever clear and addItem left there.
    badWords_->clear();
    for (const std::string& word : c.badWords) badWords_->addItem(Q(word));
    badWords_->setEditText(Q(c.badWordsText));

    RenderLinks(c);
    unsubButton_->setEnabled(c.unsubEnabled);
    unsubButton_->setToolTip(PlainToolTip(Q(c.unsubHint)));
    redButton_->setText(Q(c.redButtonCaption));
    RenderTexts(c);
    // Emitted last, after every widget holds the new content.
    emit contentChanged();
}

void ViewerPage::RenderTexts(const ViewerContent& c) {
    std::vector<std::size_t> offsets;
    for (const TextSpan& span : c.highlights) {
        offsets.push_back(span.start);
        offsets.push_back(span.start + span.length);
    }
    // The offsets go in ascending; each span's two ends are found again by value.
    std::vector<std::size_t> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    // Duplicates go, so each offset has one mapped position that shownAt finds by lower_bound.
    // Example: spans (4, 3) and (7, 2) give 4, 7, 7, 9, kept as 4, 7, 9, so the end of the first
    // and the start of the second both read positions[1].
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    const MappedText text = ShownLines(c.text, c.textCharset, sorted);
    auto shownAt = [&](std::size_t offset) {
        const auto it = std::lower_bound(sorted.begin(), sorted.end(), offset);
        // lower_bound hits an exact value here, since every offset looked up was put into
        // `sorted`.
        return text.positions[static_cast<std::size_t>(it - sorted.begin())];
    };

    // Through the documents: a text edit would give the new text the format
    // its cursor stood in, the red of the last message's first word.
    memo1_->document()->setPlainText(text.text);
    richEdit1_->document()->setPlainText(text.text);
    QTextCharFormat highlight;
    highlight.setForeground(QColor(255, 0, 0));
    highlight.setFontUnderline(true);
    for (const TextSpan& span : c.highlights) {
        const qsizetype from = shownAt(span.start);
        const qsizetype to = shownAt(span.start + span.length);
        // A span that maps to nothing, such as one covering only a dropped CR or lying past the
        // chopped last break, is skipped.
        if (to <= from) continue;
        QTextCursor cursor(richEdit1_->document());
        cursor.setPosition(static_cast<int>(from));
        cursor.setPosition(static_cast<int>(to), QTextCursor::KeepAnchor);
        // Merging adds red and underline while keeping the rest of the text's format.
        cursor.mergeCharFormat(highlight);
    }
    // Only one of the two text views shows at a time; both hold the same text.
    memo1_->setVisible(!c.highlightedShown);
    richEdit1_->setVisible(c.highlightedShown);

    // The raw lines get an empty charset and no offsets.
    source_->setPlainText(ShownLines(c.raw, {}).text);
    source_->setVisible(c.rawShown);
    for (QWidget* view : std::initializer_list<QWidget*>{memo1_, richEdit1_}) {
        auto* edit = static_cast<QTextEdit*>(view);
        // Each view returns to its start, so a new message opens at the top.
        edit->moveCursor(QTextCursor::Start);
    }
    source_->moveCursor(QTextCursor::Start);
}

void ViewerPage::RenderLinks(const ViewerContent& c) {
    // Cleared and refilled on every render; each action keeps its index i, and OpenLink asks the
    // model for the link at that index only when the action fires.
    linksMenu_->clear();
    for (std::size_t i = 0; i < c.links.size(); ++i) {
        QAction* action = linksMenu_->addAction(PlainCaption(Q(c.links[i].caption)));
        action->setObjectName(Q(c.links[i].name));
        connect(action, &QAction::triggered, this, [this, i] { OpenLink(i); });
    }
    urlsButton_->setEnabled(c.urlsEnabled);
}

void ViewerPage::OpenLink(std::size_t item) {
    Forward(Command::OpenLink, [this, item] {
        // The model may decline; only a returned link is opened through the desktop services.
        if (const std::optional<LinkToOpen> link = ports_.viewer.MnHTMLLinksClick(item))
            ports_.services.OpenUrl(link->url);
    });
}

void ViewerPage::Unsubscribe() {
    // Gated as OpenLink like the link menu, since it also opens a URL.
    Forward(Command::OpenLink, [this] {
        const std::optional<LinkToOpen> link = ports_.viewer.btnUnsubClick();
        if (!link) return;
        ports_.services.OpenUrl(link->url);
        // The clipboard is set only after the URL has been handed on, and only when the model
        // supplies text for it.
        if (!link->clipboard.empty()) ports_.services.SetClipboard(link->clipboard);
    });
}

void ViewerPage::Save() {
    Forward(Command::SaveMessage, [this] {
        const std::optional<SaveDialogSetup> setup = ports_.viewer.SaveDialog1();
        // No setup from the model means there is nothing to save, and no dialog is shown.
        if (!setup) return;
        const QString path = askSavePath_(*this, *setup, QString::fromStdString(ports_.saveFolder));
        // An empty path is a cancel, and the model is not called.
        if (!path.isEmpty()) ports_.viewer.ButtonSaveClick(path.toStdString());
    });
}

void ViewerPage::OpenCopy() {
    Forward(Command::OpenMessageCopy, [this] {
        const std::optional<std::string> copy =
            ports_.viewer.Openwithdefaultemailclient1Click(ports_.copyFolder);
        if (copy)
            ports_.services.OpenUrl(
                QUrl::fromLocalFile(QString::fromStdString(*copy)).toString().toStdString());
    });
}

void ViewerPage::AddSelection(PersonalList target) {
    // Read before the gate is asked, and the lambda keeps a copy, so the text sent is the
    // selection as it stood when the menu action fired.
    const QString selection = SelectedText(selectionSource_);
    Forward(Command::EditPersonalLists, [this, target, selection] {
        ports_.lists.AddSelection(target, selection.toStdString());
    });
}

}  // namespace orvel::gui
