/*
 * Gives the same text for the same length on every call: a fixed-seed linear congruential
 * generator picks the words, and the word counter places misspellings, addresses and numbers at
 * fixed intervals.
 */
#pragma once

// Mixed Russian and English note text for the spell-check benchmarks: paragraphs of common
// words with a misspelled one now and then, an address and a number.

#include <QString>
#include <QtGlobal>

inline QString SpellBenchText(qsizetype characters) {
    static const char *const kWords[] = {
        "заметка", "встреча",  "завтра",   "проект", "работа",  "отчёт", "важно", "документ",
        "Москва",  "вечером",  "обсудить", "список", "покупок", "и",     "в",     "на",
        "notes",   "meeting",  "project",  "report", "the",     "of",    "draft", "review",
        "idea",    "schedule", "release",  "with",   "деньги",  "ещё",   "все",   "сегодня"};
    static const char *const kMisspelled[] = {"превет",  "заметкка",  "meating",
                                              "recieve", "обсудитть", "documant"};
    constexpr int kCount = int(sizeof(kWords) / sizeof(kWords[0]));
    constexpr int kWrong = int(sizeof(kMisspelled) / sizeof(kMisspelled[0]));
    quint32 seed = 4321;
    // Takes bits from above the low eight, whose cycles are short in this generator, and reduces
    // them modulo `n`.
    auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % quint32(n));
    };
    QString text;
    text.reserve(characters + 256);
    int word = 0;
    // The last word and separator carry the text past `characters`, which the reserved 256 extra
    // have room for.
    while (text.size() < characters) {
        // The first matching test wins, so word 96 is a misspelling and word 52 a number.
        if (word % 97 == 96)
            text += QString::fromUtf8(kMisspelled[next(kWrong)]);
        else if (word % 211 == 210)
            text += QStringLiteral("www.example%1.ru").arg(word);
        else if (word % 53 == 52)
            text += QString::number(word);
        else
            text += QString::fromUtf8(kWords[next(kCount)]);
        ++word;
        // Counted after the increment, so every 14th word ends its sentence and paragraph.
        text += word % 14 == 0 ? QStringLiteral(".\n") : QStringLiteral(" ");
    }
    return text;
}
