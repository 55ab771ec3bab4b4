/*
 * Reads text out of the document ahead of an edit, and afterwards answers from those copies alone.
 * keep holds the ranges sorted and merged; removed_by walks them in that order twice, first to
 * collect the removed text, then to shift the ranges to their new positions. Each edit must pass
 * through removed_by before the next keep, or old and new positions would mix.
 */
#include "window/text_snapshot.h"

#include <QChar>

#include <algorithm>
#include <utility>

#include "window/text_blocks.h"

namespace quillthorn {

void text_snapshot::keep(const QTextDocument& document, int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, document.characterCount());
    if (to <= from) return;
    // The new range joins every kept range it touches, read again whole:
    // all were read from the same document as it is now.
    const auto first =
        std::find_if(ranges.begin(), ranges.end(), [from](const range& kept) { return kept.end() >= from; });
    auto last = first;
    while (last != ranges.end() && last->start <= to) {
        from = std::min(from, last->start);
        to = std::max(to, last->end());
        ++last;
    }
    // erase returns the place of the erased ranges, or of the next one when none merged, so
    // inserting there keeps the order.
    const auto at = ranges.erase(first, last);
    ranges.insert(at, range{from, text_by_position(document, from, to)});
}

void text_snapshot::clear() { ranges.clear(); }

QString text_snapshot::removed_by(int from, int removed, int added, qsizetype limit) {
    const int to = from + removed;
    QString text;
    const auto take = [&text, limit](QStringView part) {
        for (const QChar c : part) {
            if (text.size() == limit) return;
            // Separators are skipped, so they do not count towards the limit.
            if (c != QChar::ParagraphSeparator) text.append(c);
        }
    };
    const auto unknown = [&text, limit](int positions) {
        text.append(QString(std::min<qsizetype>(positions, limit - text.size()), QLatin1Char(' ')));
    };
    // The first position not yet accounted for. With 0 to 4 kept and 2 to 6 removed, two
    // characters are copied and two become spaces.
    int read_to = from;
    for (const range& kept : ranges) {
        if (kept.end() <= read_to || text.size() == limit) continue;
        if (kept.start >= to) break;
        if (kept.start > read_to) unknown(kept.start - read_to);
        const int start = std::max(kept.start, read_to);
        const int end = std::min(kept.end(), to);
        take(QStringView(kept.text).sliced(start - kept.start, end - start));
        read_to = end;
    }
    if (read_to < to && text.size() < limit) unknown(to - read_to);

    // What the edit replaced is dropped, and what follows it moves.
    std::vector<range> kept_in_step;
    // One more, as an edit inside a range splits it.
    kept_in_step.reserve(ranges.size() + 1);
    for (range& kept : ranges) {
        if (kept.end() <= from) {
            kept_in_step.push_back(std::move(kept));
            continue;
        }
        if (kept.start < from) kept_in_step.push_back(range{kept.start, kept.text.first(from - kept.start)});
        if (kept.end() > to) {
            const int start = std::max(kept.start, to);
            // With 0 to 10 kept and 2 to 5 replaced by one character, the tail moves from 5 to 3.
            kept_in_step.push_back(range{start - removed + added, kept.text.sliced(start - kept.start)});
        }
    }
    ranges = std::move(kept_in_step);
    return text;
}

}  // namespace quillthorn
