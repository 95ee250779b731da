/*
 * Fills the Bouncing Center list from the deletion log, writes the Log-Book from those rows, and
 * turns selected rows into bouncers handed to the queue callback. ExcerptPath, generatereport and
 * BounceSend all index list_ by row, so they read what the last LoadBouncers filled in. Each row
 * keeps its log line number as its caption, and ExcerptPath turns that caption back into the
 * number in the excerpt's file name. Status text and the busy cursor go through an optional
 * StatusView. The threshold rule may call clearQuarantine, which can reload this list; clearing_
 * keeps that reload from starting the rule again.
 */
#include "bounce/bouncing_center.hpp"

#include <filesystem>
#include <utility>

#include "cycle/cycle_options.hpp"
#include "cycle/deletion_log.hpp"
#include "cycle/quarantine.hpp"
#include "cycle/template_placeholders.hpp"

namespace orvel {

namespace {

// Every tab ends a field, so n tabs give n + 1 fields and a trailing tab gives an empty last
// field. For example, "a\tb\t" yields "a", "b" and "".
StringList SplitAtTabs(const std::string& line) {
    StringList fields;
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string::npos;
         tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

// A filesystem error goes into the error_code and reads as "not there" instead of throwing.
bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace

BouncingCenter::BouncingCenter(std::string appPath, std::string quarantineFolder, Ports ports)
    : appPath_(std::move(appPath)),
      quarantineFolder_(std::move(quarantineFolder)),
      ports_(std::move(ports)),
      captions_(kBouncingCenterColumns) {}

std::time_t BouncingCenter::Now() const { return ports_.now ? ports_.now() : std::time(nullptr); }

void BouncingCenter::Tell(int panel, const std::string& text) {
    if (ports_.status) ports_.status->SetStatusPanel(panel, text);
}

// The row is indexed directly into list_. Every caller here passes a row taken from a loop below
// Count(), a bounds check, or ValidSelection.
const std::string& BouncingCenter::Field(std::size_t row, LogColumn column) const {
    return list_[row].SubItem(static_cast<std::size_t>(column));
}

void BouncingCenter::LoadBouncers() {
    if (ports_.status) ports_.status->SetBusyCursor(true);
    list_.Clear();
    // The captions are reset to nine empty strings on each load, so a missing or empty log leaves
    // every column unnamed.
    captions_.assign(kBouncingCenterColumns, std::string());
    DeletionLog log;
    if (log.Load(appPath_ + kDeletionLogName) && !log.lines.empty()) {
        // Only a caption with a tab after it names a column.
        const StringList header = SplitAtTabs(log.lines.front());
        // Captions shift by one, because caption 0 belongs to the row-number column. Header fields
        // beyond the eighth are ignored.
        for (std::size_t i = 0; i + 1 < header.size() && i + 1 < captions_.size(); ++i)
            captions_[i + 1] = header[i];
        // Newest first: line n is row caption n.
        for (std::size_t n = log.lines.size() - 1; n >= 1; --n) {
            ListRow row;
            row.caption = std::to_string(n);
            row.subItems = SplitAtTabs(log.lines[n]);
            // The excerpt name is built the same way ExcerptPath builds it, so the icon shows
            // whether a double-click can open the file.
            const std::string excerpt =
                ExcerptBaseName(quarantineFolder_, row.SubItem(std::size_t(LogColumn::Subject)),
                                n) +
                ".eml";
            row.image = Exists(excerpt) ? kIconExcerpt : kIconNoExcerpt;
            list_.Append(std::move(row));
        }
    }
    if (ports_.status) ports_.status->SetBusyCursor(false);

    // "Clear MQE" refills this list when it is shown: the rule is not run
    // again from in there, whatever the user answered or could delete.
    if (clearing_ || !ports_.clearQuarantine) return;
    // The rule fires only when the quarantine folder holds more files than LogFileSize returns and
    // the autodeletion option is ticked. For example, with a limit of 100, 101 files call
    // clearQuarantine.
    const auto count = static_cast<long>(ListQuarantined(quarantineFolder_).size());
    if (count > LogFileSize(ports_.options) &&
        ports_.options.settings.quarantine_autodeletion_check) {
        clearing_ = true;
        // clearing_ is reset on both paths, so an exception from clearQuarantine does not leave
        // the rule switched off for later loads.
        try {
            ports_.clearQuarantine();
        } catch (...) {
            clearing_ = false;
            throw;
        }
        clearing_ = false;
    }
}

// "0" is prefixed so that stoul never parses an empty caption. The caption is the log line number
// LoadBouncers gave the row.
std::string BouncingCenter::ExcerptPath(std::size_t row) const {
    return ExcerptBaseName(quarantineFolder_, Field(row, LogColumn::Subject),
                           std::stoul("0" + list_[row].caption)) +
           ".eml";
}

// Every log field is HTML-escaped. The subject becomes a link only when the excerpt file exists at
// the time of the call, so the links follow what is on disk now.
StringList BouncingCenter::generatereport() const {
    StringList rows;
    for (std::size_t i = 0; i < list_.Count(); ++i) {
        const std::string subject = HtmlEscape(Field(i, LogColumn::Subject));
        std::string row = "<TR><TD>" + HtmlEscape(Field(i, LogColumn::Account)) + "</TD><TD>";
        const std::string excerpt = ExcerptPath(i);
        if (Exists(excerpt))
            row += "<a HREF=\"" + HtmlEscape(excerpt) + "\">" + subject + "</a></TD><TD>";
        else
            row += subject + "</TD><TD>";
        rows.push_back(row + HtmlEscape(Field(i, LogColumn::From)) + "</TD><TR>");
    }
    return rows;
}

// The account address is empty when no accountPageAddress is bound. WriteReport writes nothing
// when the list is empty.
ReportOutcome BouncingCenter::tlbtnPrintreportClick(const FileOpener& open) const {
    const std::string account = ports_.accountPageAddress ? ports_.accountPageAddress() : "";
    return WriteReport(ReportKind::LogBook, generatereport(),
                       ReportSetup::At(quarantineFolder_, account, Now()), open);
}

void BouncingCenter::lvbouncersDblClick(const RowSelection& selected,
                                        const FileOpener& open) const {
    // Nothing happens without a valid selected row or an opener.
    const RowSelection rows = ValidSelection(selected, list_.Count());
    if (rows.empty() || !open) return;
    open(ExcerptPath(rows.front()));
}

bool BouncingCenter::BounceSend(std::size_t row, TemplateKind kind) {
    if (row >= list_.Count()) return false;
    Tell(1, "Wait a moment, please, now bouncing current email!");
    const config::BouncingValues& b = ports_.options.bouncing;
    const std::string& account = Field(row, LogColumn::Account);
    const std::string pageAddress = ports_.accountPageAddress ? ports_.accountPageAddress() : "";

    // The sender text built from the SMTP host is replaced whenever the account page address has
    // no "@"; in that case the page address names the subsystem.
    std::string sender = BouncerSenderText(b.smtp_host);
    if (pageAddress.find('@') == std::string::npos)
        sender = "Mail Delivery Subsystem on " + pageAddress;
    // With the confirmation option ticked, the account gets a blind copy written as "address
    // <address>". EnvelopeRecipients later takes the bracketed address back out of it.
    const std::string bcc = b.send_confirmation_bcc ? account + " <" + account + ">" : "";
    // The current template's name becomes the bouncer's subject.
    const std::string name = ports_.templates.CurrentName(kind);

    // Placeholders are filled from the row's own log fields and the local time now. The template
    // is joined into one text for the filling, then split back into lines.
    TemplateRow filled{account, Field(row, LogColumn::Subject), Field(row, LogColumn::From),
                       Field(row, LogColumn::SizeKb), Field(row, LogColumn::Date)};
    const std::time_t now = Now();
    std::tm local{};
    localtime_r(&now, &local);
    StringList text = SplitLines(
        FillRowPlaceholders(filled, JoinLines(ports_.templates.CurrentText(kind)), local));

    // The recipient comes from the row's From field. When it holds no valid address, MakeBouncer
    // returns nullopt, and that empty optional still goes to the queue callback. A false return,
    // or an unbound callback, is reported in panel 2.
    std::optional<Bouncer> bouncer =
        MakeBouncer(sender, account, filled.from, bcc, name, std::move(text));
    // The bogus From is set only on a bouncer that was actually built.
    if (bouncer) bouncer->From = BogusFrom(b.bogus_account, pageAddress);
    if (!ports_.queue || !ports_.queue(std::move(bouncer))) {
        Tell(2, "no valid address to bounce to");
        return false;
    }
    Tell(1, "Message " + name);
    Tell(2, kAddedToBouncingList);
    return true;
}

// A row that fails BounceSend is skipped without stopping the loop. Only queued rows get icon 4,
// and only they are counted; for example, three selected rows with one bad From give 2.
int BouncingCenter::tlbtnrejectClick(const RowSelection& selected, TemplateKind kind) {
    int queued = 0;
    for (std::size_t row : ValidSelection(selected, list_.Count())) {
        if (!BounceSend(row, kind)) continue;
        list_.SetImage(row, kIconQueued);
        ++queued;
    }
    Tell(1, "Messages added to bouncing list: " + std::to_string(queued));
    return queued;
}

}  // namespace orvel
