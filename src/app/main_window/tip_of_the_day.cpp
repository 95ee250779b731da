/*
 * Shows the tip of the day from a fixed table of tips. The constructor lays out the tip label, the
 * start-up check box and the Close and Next Tip buttons, picks the starting tip and shows it
 * through NextTip. When the dialog finishes, answered carries the tip after the one shown and the
 * check box's state, so the caller can store where to resume.
 */
#include "app/main_window/tip_of_the_day.hpp"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvel::gui {

// A function-local static, built once on the first call; its size is kTipCount, so the list must
// hold exactly that many entries.
const std::array<const char*, kTipCount>& Tips() {
    static const std::array<const char*, kTipCount> tips{
        "Protect the replies to your own messages: put \"MAILTO:\" followed by your name and "
        "your address into the override-protect list first, for example "
        "\"MAILTO:Jane Doe <jane@example.org>\".",
        "Use the various powerful options in the software. Press ALT-G for General Options!",
        "Using the Timer: you should leave enough time for yourself to actually read the "
        "messages received. Unless of course you don't receive very many. Press ALT-T.",
        "You can generate an automatic report for your deletion operations by pressing ALT-D "
        "and ticking the corresponding box.",
        "Your ideal setting for Account Selection is All Selected Accounts simultaneously. "
        "Press ALT-R to reach the Delivery section..",
        "F5 applies the current reception setting (i.e. all accounts, or one by one). F6 cycles "
        "through selected accounts one by one only.",
        "Untick the (Internet Software, etc. box if you're an IT professional. Press ALT-F to "
        "reach the Filters and Topics.",
        "In the List Center (ALT-L) you can delete an item (or several) by selecting it and "
        "pressing the DEL key. ",
        "Incremental Delivery doesn't download an authorized message from your mail server "
        "twice. Press ALT-R.",
        "In order to bounce a message, you should define a valid SMTP server. Press ALT-B.",
        "In the View Message Pane (ALT-V), clicking on the right thumb-tack will open a text "
        "pane displaying the whole contents of the message, incuding its headers.",
        "You can generate an automatic report for your bouncing operations by pressing ALT-B "
        "and ticking the corresponding box.",
        "In the List Center (ALT-L), tou can drag and drop from one list to the next.",
        "Checking the Non-Latin Characters box will block all Asian languages in your email. "
        "Untick this box if you're Chinese!",
        "When you're using Incremental Delivery, and have no unauthorized messages to delete, "
        "click on the Delete Spam button anyway. The Filtereed Messages won't appear in the IN "
        "box a second time.",
        "When you've selected Automatic Unsubscribing, take advantage of the Copy-to-Clipboard "
        "feature. Once you're on the Unsubscribe page, press CTRL+V, and your current account "
        "email address will be pasted in the required box.",
    };
    return tips;
}

TipOfTheDay::TipOfTheDay(int first, bool showAtStart, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TipOfTheDay"));
    setWindowTitle(QStringLiteral("Tip of the Day"));
    setModal(false);
    // Non-modal and deleted on close: a caller holding a pointer to the dialog must not use it
    // once it has closed, and the answer reaches the caller only through answered.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    text_ = new QLabel(this);
    // Plain text, so a tip with angle brackets, such as the address example, shows as written
    // instead of being read as markup.
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setMinimumSize(360, 90);
    layout->addWidget(text_);
    showAtStart_ = new QCheckBox(QStringLiteral("Show tips at start-up"), this);
    showAtStart_->setChecked(showAtStart);
    layout->addWidget(showAtStart_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* next =
        buttons->addButton(QStringLiteral("&Next Tip"), QDialogButtonBox::ActionRole);
    connect(next, &QPushButton::clicked, this, &TipOfTheDay::NextTip);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    const int count = static_cast<int>(kTipCount);
    // C++ % keeps the sign of the dividend, hence the second modulo; the -1 lets NextTip below
    // step onto the chosen tip. With 16 tips: first -1 gives -1 + 16 = 15, then 14, and NextTip
    // shows tip 15; first 16 gives 0, then -1, and NextTip shows tip 0.
    current_ = ((first % count) + count) % count - 1;
    NextTip();
    // finished comes on Close, on Escape and on any other way the dialog ends; the tip saved for
    // next time is the one after the tip shown, so 15 wraps to 0.
    connect(this, &QDialog::finished, this,
            [this] { emit answered((current_ + 1) % static_cast<int>(kTipCount), ShowAtStart()); });
}

bool TipOfTheDay::ShowAtStart() const { return showAtStart_->isChecked(); }

void TipOfTheDay::NextTip() {
    // Steps past the last tip back to the first; the tip texts are read as Latin-1.
    current_ = (current_ + 1) % static_cast<int>(kTipCount);
    text_->setText(QString::fromLatin1(Tips()[static_cast<std::size_t>(current_)]));
}

}  // namespace orvel::gui
