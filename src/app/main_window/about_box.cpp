/*
 * Reads /proc/meminfo once, when the about box is built, and turns it into two labels: the total
 * memory with thousands separators, and the percentage in use. MeminfoValue finds one named line
 * and parses its first number. MemoryLinesOf combines the total with the available figure, or the
 * free figure when there is none. The constructor stacks the title, those two labels, a read-only
 * credits text and an OK button.
 */
#include "app/main_window/about_box.hpp"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "app/main_window/splash_window.hpp"

namespace orvel::gui {

namespace {

// The number of kilobytes of a "Name:   1234 kB" line.
std::optional<uint64_t> MeminfoValue(std::string_view text, std::string_view name) {
    // Walks the text line by line. end is clamped to the text size so a last line without '\n' is
    // still read.
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // A line matches only when the name is followed directly by ':'. That way "MemTotal" never
        // matches a longer name that merely starts with it.
        if (line.substr(0, name.size()) != name || line.size() <= name.size() ||
            line[name.size()] != ':')
            continue;
        // Takes the first digit after the name. A matching line with no digits ends the search
        // with nullopt rather than trying later lines.
        std::size_t digits = line.find_first_of("0123456789", name.size());
        if (digits == std::string_view::npos) return std::nullopt;
        uint64_t value = 0;
        const auto [ptr, ec] =
            std::from_chars(line.data() + digits, line.data() + line.size(), value);
        // A number too large for uint64_t makes from_chars fail, and the value is reported
        // missing.
        if (ec != std::errc()) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

QString WithThousands(uint64_t value) {
    QString digits = QString::number(value);
    // Inserts commas from the right, every three digits: "16314096" (size 8) gets commas at 5 and
    // then 2, giving 16,314,096. The i > 0 test keeps a comma off the front.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    return digits;
}

}  // namespace

MemoryLines MemoryLinesOf(std::string_view meminfo) {
    const std::optional<uint64_t> total = MeminfoValue(meminfo, "MemTotal");
    // A missing or zero total gives two empty lines; this also guards the division below.
    if (!total || *total == 0) return {};
    // Older kernels lack MemAvailable: free memory is the nearest they tell.
    std::optional<uint64_t> available = MeminfoValue(meminfo, "MemAvailable");
    if (!available) available = MeminfoValue(meminfo, "MemFree");
    // Clamping to the total keeps total - free from wrapping around when the reported figure
    // exceeds it; a missing figure counts as 0, which makes the load 100.
    const uint64_t free = std::min(available.value_or(0), *total);
    // Integer percent, rounded down. A total of 16,314,096 with 10,278,000 available gives
    // 6,036,096 * 100 / 16,314,096 = 36.
    const uint64_t load = (*total - free) * 100 / *total;
    return {QStringLiteral("Available Memory: %1 KB").arg(WithThousands(*total)),
            QStringLiteral("Percentage of memory used: %1 %").arg(load)};
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Brennix' Orvel..."));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Brennix' Orvel Guard! 1.5"), this);
    layout->addWidget(title);
    QFile file(QStringLiteral("/proc/meminfo"));
    // An unreadable file gives empty text, so both memory labels come out empty.
    const QByteArray meminfo = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const MemoryLines memory = MemoryLinesOf(
        std::string_view(meminfo.constData(), static_cast<std::size_t>(meminfo.size())));
    for (const QString& line : {memory.available, memory.used}) {
        auto* label = new QLabel(line, this);
        // Plain text, so nothing in the line is read as markup.
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
    }
    auto* credits = new QPlainTextEdit(this);
    credits->setReadOnly(true);
    credits->setPlainText(
        QStringLiteral(
            "Orvel Guard\n  A spam filter for POP3 mailboxes.\n\nMade with\n  Qt, OpenSSL, "
            "SQLite\n\nOn the web\n  ") +
        QString::fromLatin1(kMakerWebPage));
    layout->addWidget(credits);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

}  // namespace orvel::gui
