/*
 * Builds one benchmark document twice, as RTF bytes and as HTML text, from a seeded random
 * generator, so equal arguments always give the same document. Both outputs are appended in step
 * inside one loop over paragraphs, and each formatting choice is drawn once and used for both.
 * Four solid-colour pictures are made first; every 5000th paragraph, counted from 2500, embeds one
 * as hex PNG in the RTF and as an img tag naming it in the HTML.
 */
#pragma once

// The benchmark's document: notes in the style of the Windows rich-text control (code page
// 1251, Cyrillic and Latin words, bold/italic/underline/colour/size runs, a few pictures),
// as RTF and as the same content in HTML. With kept parts, as a word processor writes it:
// a header and a footer, and one footnote and one date field in every hundredth paragraph,
// which HTML shows as the footnote's number and the field's result.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringEncoder>

#include <cstdint>

struct BenchDocument {
    QByteArray rtf;
    QString html;
    QList<QPair<QString, QImage>> images; // name and picture, for the HTML's resources
};

// keptParts adds the info group, page size, header and footer, plus the footnotes and date fields
// inside the paragraph loop.
inline BenchDocument GenerateBenchDocument(int paragraphs, bool keptParts = false) {
    static const char *const words[] = {
        "заметка",     "Москва",    "работа",  "проект",  "встреча", "завтра",    "отчёт",
        "документ",    "позвонить", "купить",  "важно",   "список",  "письмо",    "неделя",
        "понедельник", "идея",      "notes",   "meeting", "project", "report",    "Quillo",
        "version",     "draft",     "review",  "и",       "в",       "на",        "с",
        "по",          "для",       "the",     "of",      "a",       "это",       "как",
        "что",         "№5",        "2024",    "Ёлка",    "ещё",     "подробнее", "обсудить",
        "книга",       "задача",    "сделано", "срочно"};
    const int wordCount = int(sizeof(words) / sizeof(words[0]));
    struct Color {
        int r, g, b;
    };
    const Color colors[] = {{0, 0, 0}, {192, 0, 0}, {0, 112, 192}, {0, 128, 0}, {112, 48, 160}};
    const int sizes[] = {10, 12, 14, 9, 11};
    const char *const fonts[] = {"Arial", "Times New Roman", "Tahoma"};
    uint32_t seed = 12345;
    // A linear congruential step; dropping the low 8 bits before the modulo avoids their short
    // cycles. All choices come from this one sequence, so adding or reordering a call changes
    // every later paragraph.
    auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % uint32_t(n));
    };

    BenchDocument d;
    QStringEncoder cp1251("windows-1251");
    d.rtf.reserve(6 * 1024 * 1024);
    // The group opened here is closed by the final brace after the paragraph loop.
    d.rtf += "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl";
    for (int i = 0; i < 3; ++i)
        d.rtf += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset204 " + fonts[i] + ";}";
    // The colour table starts with an empty entry, so RTF colour index k is colors[k-1]; see the
    // +1 below.
    d.rtf += "}\r\n{\\colortbl ;";
    for (const Color &c : colors)
        d.rtf += "\\red" + QByteArray::number(c.r) + "\\green" + QByteArray::number(c.g) +
                 "\\blue" + QByteArray::number(c.b) + ";";
    d.rtf += "}\r\n";
    if (keptParts) {
        d.rtf += "{\\info{\\title Bench}{\\author Quillo}}\\paperw11906\\paperh16838\\sectd"
                 "{\\header \\pard\\plain\\qc\\f0\\fs18 Header text\\par}"
                 "{\\footer \\pard\\plain\\qr\\f0\\fs18 Page {\\field{\\*\\fldinst PAGE}"
                 "{\\fldrslt 1}}\\par}\r\n";
    }
    d.rtf += "\\viewkind4\\uc1\\pard\\f0\\fs20 ";
    d.html.reserve(8 * 1024 * 1024);
    d.html += QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>");

    for (int i = 0; i < 4; ++i) {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(QColor(40 * i, 100, 200 - 30 * i));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        d.images.append({QStringLiteral("bench-picture-%1").arg(i), image});
    }

    for (int p = 0; p < paragraphs; ++p) {
        // About one paragraph in ten is centred.
        const int align = next(10) == 0 ? 1 : 0;
        d.rtf += align ? "\\pard\\qc " : "\\pard ";
        d.html += align ? QStringLiteral("<p align=\"center\">") : QStringLiteral("<p>");
        const int runs = 2 + next(3);
        for (int r = 0; r < runs; ++r) {
            const bool bold = next(4) == 0;
            const bool italic = next(5) == 0;
            const bool underline = next(12) == 0;
            // One run in three draws a colour from all five, which can again be black.
            const int color = next(3) == 0 ? next(5) : 0;
            const int size = sizes[next(5)];
            const int font = next(6) == 0 ? next(3) : 0;
            QString text;
            const int n = 2 + next(4);
            for (int w = 0; w < n; ++w) {
                if (w)
                    text += u' ';
                text += QString::fromUtf8(words[next(wordCount)]);
            }
            // The trailing space keeps the last word of one run apart from the first word of the
            // next.
            text += u' ';
            // Every control word is written in its on or off form, so a run never inherits the
            // previous run's bold, italic or underline. \fs is in half points: size 11 gives
            // \fs22.
            d.rtf += "\\f" + QByteArray::number(font) + "\\fs" + QByteArray::number(size * 2) +
                     (bold ? "\\b" : "\\b0") + (italic ? "\\i" : "\\i0") +
                     (underline ? "\\ul" : "\\ulnone") + "\\cf" + QByteArray::number(color + 1) +
                     " ";
            // Bytes below 0x80 pass through; higher Windows-1251 bytes become a backslash, an
            // apostrophe and two lowercase hex digits, e.g. byte 0xC8 is written as \'c8.
            for (char b : QByteArray(cp1251.encode(text))) {
                const uchar u = uchar(b);
                if (u < 0x80) {
                    d.rtf += b;
                } else {
                    static const char hex[] = "0123456789abcdef";
                    d.rtf += "\\'";
                    d.rtf += hex[u >> 4];
                    d.rtf += hex[u & 15];
                }
            }
            const Color &c = colors[color];
            d.html +=
                QStringLiteral(
                    "<span style=\"font-family:'%1'; font-size:%2pt; color:#%3%4%5;%6%7%8\">")
                    .arg(QLatin1String(fonts[font]))
                    .arg(size)
                    .arg(c.r, 2, 16, QLatin1Char('0'))
                    .arg(c.g, 2, 16, QLatin1Char('0'))
                    .arg(c.b, 2, 16, QLatin1Char('0'))
                    .arg(bold ? QStringLiteral(" font-weight:700;") : QString())
                    .arg(italic ? QStringLiteral(" font-style:italic;") : QString())
                    .arg(underline ? QStringLiteral(" text-decoration: underline;") : QString());
            d.html += text.toHtmlEscaped();
            d.html += QStringLiteral("</span>");
        }
        // Footnotes fall in paragraphs 10, 110, 210 and so on, numbered p/100+1, so paragraph 210
        // carries footnote 3; HTML shows only that number in superscript.
        if (keptParts && p % 100 == 10) {
            const int n = p / 100 + 1;
            d.rtf += "{\\super\\chftn}{\\footnote\\pard\\plain\\f0\\fs18{\\super\\chftn} "
                     "Footnote " +
                     QByteArray::number(n) + ".}";
            d.html += QStringLiteral("<sup>%1</sup>").arg(n);
        }
        // The date field keeps its instruction in the RTF, while HTML gets only the field's result
        // text.
        if (keptParts && p % 100 == 60) {
            d.rtf +=
                "{\\field{\\*\\fldinst { DATE \\\\@ \"dd.MM.yyyy\" }}{\\fldrslt {13.12.2026}}}";
            d.html += QStringLiteral("13.12.2026");
        }
        if (p % 5000 == 2500) {
            // The picture index cycles through the four images: p=2500 uses 0, p=7500 uses 1, and
            // p=22500 wraps back to 0.
            const int i = (p / 5000) % int(d.images.size());
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            d.images[i].second.save(&buffer, "PNG");
            // The RTF always states a 120x80 size with a goal of 1800x1200 twips, which matches
            // the images made above.
            d.rtf += "{\\pict\\pngblip\\picw120\\pich80\\picwgoal1800\\pichgoal1200\r\n" +
                     png.toHex() + "}";
            d.html += QStringLiteral("<img src=\"%1\" width=\"120\" height=\"80\">")
                          .arg(d.images[i].first);
        }
        // RTF paragraphs end with \par plus CRLF, matching the HTML closing tag, so both forms
        // have the same paragraph count.
        d.rtf += "\\par\r\n";
        d.html += QStringLiteral("</p>");
    }
    d.rtf += "}\r\n";
    d.html += QStringLiteral("</body></html>");
    return d;
}
