// Message bytes become screen text through the declared charset, then UTF-8,
// then Windows-1252, and never fail.
#include "app/bridge/display_text.hpp"

#include <QtTest/QtTest>
#include <string>

#include "gui_test_main.hpp"

using orvel::gui::DisplayText;
using orvel::gui::DisplayTextMapped;
using orvel::gui::HeaderDisplayText;

class DisplayTextTest : public QObject {
    Q_OBJECT
  private slots:
    void decodes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("charset");
        QTest::addColumn<QString>("shown");
        const QString euro = QString(QChar(0x20AC));
        // Declared and right.
        QTest::newRow("utf-8") << QByteArray("Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC")
                               << QByteArray("utf-8") << (QString::fromUtf8("Grüß ") + euro);
        QTest::newRow("iso-8859-1")
            << QByteArray("Gr\xFC\xDF") << QByteArray("ISO-8859-1") << QString::fromUtf8("Grüß");
        QTest::newRow("windows-1252 euro")
            << QByteArray("\x80 5") << QByteArray("windows-1252") << (euro + " 5");
        QTest::newRow("koi8-r") << QByteArray("\xF0\xD2\xC9") << QByteArray("koi8-r")
                                << QString::fromUtf8("При");
        QTest::newRow("quoted, spaced name")
            << QByteArray("\xE9") << QByteArray(" \"iso-8859-15\" ") << QString::fromUtf8("é");
        // A declared charset counts even for bytes that look like ASCII.
        QTest::newRow("utf-7") << QByteArray("+AKM- 5") << QByteArray("utf-7")
                               << QString::fromUtf8("\xC2\xA3 5");
        QTest::newRow("ascii") << QByteArray("Re: hello") << QByteArray() << QString("Re: hello");
        // Labelled ISO-8859-1 but written on Windows: 0x80-0x9F are its
        // quotes and the euro, not invisible control codes.
        QTest::newRow("latin-1 label, 1252 bytes")
            << QByteArray("\x93Hi\x94 \x80") << QByteArray("iso-8859-1")
            << (QString(QChar(0x201C)) + "Hi" + QChar(0x201D) + " " + euro);
        // Nothing declared or a name iconv does not know: UTF-8 when it is,
        // else Windows-1252.
        QTest::newRow("none, utf-8") << QByteArray("\xE2\x82\xAC") << QByteArray() << euro;
        QTest::newRow("none, 8-bit")
            << QByteArray("caf\xE9 \x80") << QByteArray() << (QString::fromUtf8("café ") + euro);
        QTest::newRow("unknown charset, utf-8")
            << QByteArray("\xC3\xA9") << QByteArray("x-no-such-charset") << QString::fromUtf8("é");
        QTest::newRow("unknown charset, 8-bit")
            << QByteArray("\xE9") << QByteArray("x-no-such-charset") << QString::fromUtf8("é");
        // Declared wrongly: invalid in its own charset, so the next one is tried.
        QTest::newRow("utf-8 label, 8-bit bytes")
            << QByteArray("caf\xE9") << QByteArray("UTF-8") << QString::fromUtf8("café");
        QTest::newRow("us-ascii label, utf-8 bytes")
            << QByteArray("\xC3\xA9t\xC3\xA9") << QByteArray("us-ascii")
            << QString::fromUtf8("été");
        // Invalid everywhere: the bytes Windows-1252 leaves undefined, a
        // truncated UTF-8 sequence, an overlong one: replaced, the rest kept.
        QTest::newRow("undefined in 1252") << QByteArray("a\x81z\x9D") << QByteArray()
                                           << (QString("a") + QChar(0xFFFD) + "z" + QChar(0xFFFD));
        QTest::newRow("truncated utf-8") << QByteArray("ok \xE2\x82") << QByteArray("utf-8")
                                         << (QString("ok ") + QChar(0xE2) + QChar(0x201A));
        QTest::newRow("overlong utf-8")
            << QByteArray("\xC0\xAF") << QByteArray() << (QString(QChar(0xC0)) + QChar(0xAF));
        QTest::newRow("empty") << QByteArray() << QByteArray("utf-8") << QString();
        QTest::newRow("nul kept") << QByteArray("a\0b", 3) << QByteArray()
                                  << QString::fromLatin1("a\0b", 3);
    }
    void decodes() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, charset);
        QFETCH(QString, shown);
        const std::string text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        const std::string name(charset.constData(), static_cast<std::size_t>(charset.size()));
        QCOMPARE(DisplayText(text, name), shown);
    }

    // Longer than one conversion buffer, with a bad byte past it.
    void long_text_is_read_whole() {
        const std::string text = std::string(5000, 'x') + "\xE9" + std::string(3000, 'y');
        const QString shown = DisplayText(text, "utf-8");
        QCOMPARE(shown.size(), 8001);
        QCOMPARE(shown.at(5000), QChar(0xE9));
        QCOMPARE(shown.back(), QChar('y'));
    }

    // Encoded words in each charset mail commonly comes in, B and Q.
    void header_fields_data() {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("textCharset");
        QTest::newRow("windows-1251 B") << QByteArray("=?windows-1251?B?z/Do4uXyIOzo8A==?=")
                                        << QString::fromUtf8("Привет мир") << QByteArray();
        QTest::newRow("koi8-r Q") << QByteArray("Re: =?koi8-r?Q?=F0=D2=C9=D7=C5=D4_=CD=C9=D2?=")
                                  << QString::fromUtf8("Re: Привет мир") << QByteArray();
        QTest::newRow("iso-2022-jp B")
            << QByteArray("=?ISO-2022-JP?B?GyRCRnxLXDhsJE4lRiUtJTklSBsoQg==?=")
            << QString::fromUtf8("日本語のテキスト") << QByteArray();
        QTest::newRow("gb2312 B") << QByteArray("=?gb2312?B?xOO6w8rAvec=?= <a@b.c>")
                                  << QString::fromUtf8("你好世界 <a@b.c>") << QByteArray();
        QTest::newRow("utf-8 split over two words")
            << QByteArray("=?utf-8?Q?Gr=C3?= =?utf-8?Q?=BC=C3=9Fe?=") << QString::fromUtf8("Grüße")
            << QByteArray();
        QTest::newRow("undeclared 8-bit")
            << QByteArray("caf\xE9") << QString::fromUtf8("café") << QByteArray();
        // Raw 8-bit bytes are read in the charset of the message's text,
        // unless they are UTF-8; encoded words keep their own charset.
        QTest::newRow("raw 8-bit in the text's charset")
            << QByteArray("[\xB1\xA4\xB0\xED] Best 5") << QString::fromUtf8("[광고] Best 5")
            << QByteArray("ks_c_5601-1987");
        QTest::newRow("raw UTF-8 beside another text charset")
            << QByteArray(
                   "Gr\xC3\xBC\xC3\x9F"
                   "e")
            << QString::fromUtf8("Grüße") << QByteArray("koi8-r");
        QTest::newRow("encoded word beside another text charset")
            << QByteArray("=?koi8-r?Q?=F0=D2=C9=D7=C5=D4?= caf\xE9")
            << QString::fromUtf8("Привет café") << QByteArray("iso-8859-1");
        QTest::newRow("markup stays text")
            << QByteArray("<img src=file:///x>") << QString("<img src=file:///x>") << QByteArray();
    }
    void header_fields() {
        QFETCH(QByteArray, raw);
        QFETCH(QString, shown);
        QFETCH(QByteArray, textCharset);
        QCOMPARE(HeaderDisplayText(std::string_view(raw.constData(), raw.size()),
                                   std::string_view(textCharset.constData(), textCharset.size())),
                 shown);
    }

    // Byte offsets (the highlighted words) land on the characters they
    // name, whatever the charset's width; a shift state carries over.
    void mapped_offsets() {
        const std::string koi8 = "\xF0\xD2\xC9\xD7\xC5\xD4 \xCD\xC9\xD2";
        auto mapped = DisplayTextMapped(koi8, "koi8-r", {0, 7, 10});
        QCOMPARE(mapped.text, QString::fromUtf8("Привет мир"));
        QCOMPARE(mapped.positions, (std::vector<qsizetype>{0, 7, 10}));

        const std::string jp =
            "ab\x1B\x24\x42\x46\x7C\x4B\x5C\x1B\x28\x42"
            "cd";
        mapped = DisplayTextMapped(jp, "iso-2022-jp", {2, 5, 12, 13});
        QCOMPARE(mapped.text, QString::fromUtf8("ab日本cd"));
        QCOMPARE(mapped.positions, (std::vector<qsizetype>{2, 2, 4, 5}));

        // An offset inside a UTF-8 character goes to its start; the whole
        // text is still read once.
        const std::string utf8 = "x\xC3\xA9y";
        mapped = DisplayTextMapped(utf8, "", {2, 3});
        QCOMPARE(mapped.text, QString::fromUtf8("xéy"));
        QCOMPARE(mapped.positions, (std::vector<qsizetype>{1, 2}));
    }
};

ORVEL_GUI_TEST_MAIN(DisplayTextTest)
#include "display_text_test.moc"
