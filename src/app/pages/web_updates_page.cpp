/*
 * Builds the web-updates page: a header naming the vendor site, an icon, two buttons and a list.
 * Looking up clears the list, reads the update settings from the store and adds each line
 * GetInfoFromServer returns, fetched through the page's own HttpClient. The updater button runs
 * startUpdater_, which defaults to starting the sibling program OrvelUp.
 */
#include "app/pages/web_updates_page.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "contacts/program_start.hpp"
#include "qtsupport/plain_text.hpp"
#include "update/http_client.hpp"
#include "update/update_check.hpp"
#include "update/update_settings.hpp"

namespace orvel::gui {

// The HttpClient is created with default HttpSettings and the given pump, and lives as long as the
// page.
WebUpdatesPage::WebUpdatesPage(store::SettingsStore* store, std::string programFolder,
                               Prompt& prompt, EventPump& pump, std::function<void()> startUpdater,
                               QWidget* parent)
    : QWidget(parent),
      store_(store),
      programFolder_(std::move(programFolder)),
      prompt_(prompt),
      http_(std::make_unique<update::HttpClient>(update::HttpSettings{}, pump)),
      startUpdater_(std::move(startUpdater)) {
    // With no starter given, the page starts OrvelUp itself; a non-empty result from
    // StartSiblingProgram is a failure text and is shown through the prompt.
    if (!startUpdater_)
        startUpdater_ = [this] {
            const std::string failure = StartSiblingProgram("OrvelUp");
            if (!failure.empty()) prompt_.Message(failure);
        };
    auto* layout = new QVBoxLayout(this);
    auto* header = MakePlainLabel(
        QString::fromStdString(std::string(update::kVendorSite)) +
            QStringLiteral(" - come and visit regularly to receive the latest databases"),
        *this);
    header->setObjectName(QStringLiteral("lbWebHeader"));
    layout->addWidget(header);

    auto* row = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(64, 64));
    picture->setAlignment(Qt::AlignTop);
    row->addWidget(picture);
    auto* buttons = new QVBoxLayout;
    lookUp_ = new QPushButton(QStringLiteral("Look up on server"), this);
    lookUp_->setObjectName(QStringLiteral("Button2"));
    callUpdater_ = new QPushButton(QStringLiteral("Call Web Updater"), this);
    callUpdater_->setObjectName(QStringLiteral("btnCallUpdater"));
    buttons->addWidget(lookUp_);
    buttons->addWidget(callUpdater_);
    buttons->addStretch(1);
    row->addLayout(buttons);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lbUPDATES"));
    row->addWidget(list_, 1);
    layout->addLayout(row, 1);

    connect(lookUp_, &QPushButton::clicked, this, &WebUpdatesPage::Button2Click);
    connect(callUpdater_, &QPushButton::clicked, this, [this] { startUpdater_(); });
}

// Defined here, where update::HttpClient is a complete type, so the unique_ptr can delete it.
WebUpdatesPage::~WebUpdatesPage() = default;

void WebUpdatesPage::Button2Click() {
    // Cleared first, so the list shows only this lookup's lines and stays empty when none come
    // back.
    list_->clear();
    // Read from the store on every click, so changed settings apply to the next lookup.
    const update::UpdateSettings settings = update::ReadUpdateSettings(store_);
    for (const std::string& line :
         update::GetInfoFromServer(*http_, settings, programFolder_, prompt_))
        list_->addItem(QString::fromStdString(line));
}

}  // namespace orvel::gui
