// builder/template_filling.cpp -- a template filled for one page: each
// keyword replaced in turn, everywhere, by its value, as ReplaceAll would
// do one keyword after the other.
//
// Searching the whole template once per keyword and page costs more than
// everything else a page needs. The template is therefore cut once, at the
// places where its keywords are found when every value is taken to be
// opaque; a page then only writes the pieces and its values. That gives the
// same bytes as replacing in turn unless a keyword replaced later is found
// across or inside a value put in earlier (a title holding "PAGEICON", a
// value ending in " PAGE" next to "ID"), or a value is empty and brings two
// pieces together. Each page's values are checked for that first, with the
// bytes around each value where the values alone cannot rule it out; a page
// whose values meet a later keyword is filled by replacing in turn.
#include <algorithm>
#include <bit>
#include <cstring>

#include "builder/build_state.h"

namespace {

// The places of each byte are kept for keywords up to this length.
constexpr size_t kPlacesKept = 32;

// True when an occurrence of the (non-empty) keyword could overlap the
// (non-empty) value, whatever stands around the value: the keyword holds
// the value, or the value holds the keyword, or the one's end is the
// other's start.
bool ValueMayMeetKeyword(TextView value, TextView keyword, const KeywordPlaces& places) {
    // The keyword's occurrence begins m bytes before the value, or where it
    // begins: m is a place of the value's first byte in the keyword.
    auto meetsAt = [&](size_t m) {
        const size_t common = std::min(value.size(), keyword.size() - m);
        return std::memcmp(value.data(), keyword.data() + m, common) == 0;
    };
    if (keyword.size() > kPlacesKept) {
        for (size_t m = 0; m < keyword.size(); ++m) {
            if (keyword[m] == value[0] && meetsAt(m)) return true;
        }
    } else {
        for (uint32_t bits = places[static_cast<unsigned char>(value[0])]; bits != 0;
             bits &= bits - 1) {
            if (meetsAt(static_cast<size_t>(std::countr_zero(bits)))) return true;
        }
    }
    // It begins t bytes after the value's start.
    for (size_t t = value.find(keyword[0], 1); t != TextView::npos;
         t = value.find(keyword[0], t + 1)) {
        const size_t common = std::min(keyword.size(), value.size() - t);
        if (std::memcmp(value.data() + t, keyword.data(), common) == 0) return true;
    }
    return false;
}

// The bytes of a piece as they stand while keyword `turn` is being
// replaced: the values of the keywords replaced before it, the keywords
// themselves for the others.
TextView PieceAtTurn(const TemplatePlan& plan, const TemplatePiece& piece,
                     std::span<const TemplateKeyword> keywords, size_t turn) {
    if (piece.Value < 0) return TextView(plan.Source).substr(piece.From, piece.Length);
    const TemplateKeyword& entry = keywords[static_cast<size_t>(piece.Value)];
    return static_cast<size_t>(piece.Value) < turn ? entry.Value : entry.Keyword;
}

// True when, while keyword `turn` is being replaced, it occurs across or
// inside the value put in at piece `at`: the value with the bytes around it
// (as many as the keyword is long, less one) is searched.
bool KeywordMeetsValueAt(const TemplatePlan& plan, size_t at,
                         std::span<const TemplateKeyword> keywords, size_t turn, Text& window) {
    const TextView keyword = keywords[turn].Keyword;
    const size_t reach = keyword.size() - 1;
    Text before;
    for (size_t k = at; k > 0 && before.size() < reach; --k) {
        const TextView bytes = PieceAtTurn(plan, plan.Pieces[k - 1], keywords, turn);
        const size_t take = std::min(bytes.size(), reach - before.size());
        before.insert(0, bytes.substr(bytes.size() - take));
    }
    window.assign(before);
    const TextView value = PieceAtTurn(plan, plan.Pieces[at], keywords, turn);
    window.append(value);
    size_t after = 0;
    for (size_t k = at + 1; k < plan.Pieces.size() && after < reach; ++k) {
        const TextView bytes = PieceAtTurn(plan, plan.Pieces[k], keywords, turn);
        const size_t take = std::min(bytes.size(), reach - after);
        window.append(bytes.substr(0, take));
        after += take;
    }
    const size_t valueBegin = before.size();
    const size_t valueEnd = valueBegin + value.size();
    for (size_t hit = window.find(keyword); hit != Text::npos;
         hit = window.find(keyword, hit + 1)) {
        if (hit < valueEnd && hit + keyword.size() > valueBegin) return true;
    }
    return false;
}

// True when no keyword can be found across or inside a value put in before
// it: then the pieces give the bytes of replacing in turn. A pair that the
// values alone cannot rule out is looked at where the plan puts the value.
bool ValuesStayApart(const TemplatePlan& plan, std::span<const TemplateKeyword> keywords,
                     Text& window) {
    for (size_t i = 0; i < keywords.size(); ++i) {
        if (keywords[i].Value.empty()) {
            // An empty value brings the bytes around it together.
            for (const TemplatePiece& piece : plan.Pieces) {
                if (piece.Value == static_cast<int>(i) && i + 1 < keywords.size()) return false;
            }
            continue;
        }
        for (size_t j = i + 1; j < keywords.size(); ++j) {
            if (keywords[j].Keyword.empty()) continue;  // replacing it changes nothing
            if (!ValueMayMeetKeyword(keywords[i].Value, keywords[j].Keyword, plan.Places[j])) {
                continue;
            }
            for (size_t at = 0; at < plan.Pieces.size(); ++at) {
                if (plan.Pieces[at].Value == static_cast<int>(i) &&
                    KeywordMeetsValueAt(plan, at, keywords, j, window)) {
                    return false;
                }
            }
        }
    }
    return true;
}

// The plan fits when it was cut from the same template for the same
// keywords: a template read from the build's cache is known by its serial
// number, any other by its bytes.
bool PlanFits(const TemplatePlan& plan, const Text& text, uint64_t serial,
              std::span<const TemplateKeyword> keywords) {
    if (!plan.Made || plan.Keywords.size() != keywords.size()) return false;
    if (serial == 0 || plan.Serial != serial) {
        if (plan.Source != text) return false;
    }
    for (size_t j = 0; j < keywords.size(); ++j) {
        if (plan.Keywords[j] != keywords[j].Keyword) return false;
    }
    return true;
}

// Cuts the template at each keyword in turn, searching only the template's
// own bytes between the places already cut.
void MakePlan(TemplatePlan& plan, const Text& text, uint64_t serial,
              std::span<const TemplateKeyword> keywords) {
    plan.Made = true;
    plan.Source = text;
    plan.Serial = serial;
    plan.Keywords.clear();
    plan.Places.assign(keywords.size(), KeywordPlaces{});
    for (size_t j = 0; j < keywords.size(); ++j) {
        const TextView keyword = keywords[j].Keyword;
        plan.Keywords.emplace_back(keyword);
        if (keyword.size() > kPlacesKept) continue;  // searched byte by byte
        for (size_t m = 0; m < keyword.size(); ++m)
            plan.Places[j][static_cast<unsigned char>(keyword[m])] |= 1u << m;
    }
    plan.Pieces.assign(1, TemplatePiece{0, text.size(), -1});
    std::vector<TemplatePiece> cut;
    for (size_t j = 0; j < keywords.size(); ++j) {
        const TextView keyword = keywords[j].Keyword;
        cut.clear();
        for (const TemplatePiece& piece : plan.Pieces) {
            if (piece.Value >= 0 || keyword.empty()) {
                cut.push_back(piece);
                continue;
            }
            const TextView bytes = TextView(text).substr(piece.From, piece.Length);
            size_t from = 0;
            for (size_t hit = bytes.find(keyword); hit != TextView::npos;
                 hit = bytes.find(keyword, from)) {
                if (hit > from) cut.push_back({piece.From + from, hit - from, -1});
                cut.push_back({0, 0, static_cast<int>(j)});
                from = hit + keyword.size();
            }
            if (from < bytes.size()) cut.push_back({piece.From + from, bytes.size() - from, -1});
        }
        plan.Pieces.swap(cut);
    }
}

}  // namespace

void WriteFilledTemplate(BuildState& state, TemplatePlan& plan, Text& text, uint64_t serial,
                         std::span<const TemplateKeyword> keywords, OutputFile& out) {
    if (!out.CountsOpen || out.Failed) return;
    if (!PlanFits(plan, text, serial, keywords)) MakePlan(plan, text, serial, keywords);
    if (!ValuesStayApart(plan, keywords, state.Spare)) {
        for (const TemplateKeyword& entry : keywords)
            ReplaceAllInPlace(text, entry.Keyword, entry.Value, state.Spare);
        WriteLine(out, text);
        return;
    }
    const TextView source = plan.Source;
    for (const TemplatePiece& piece : plan.Pieces) {
        if (piece.Value < 0) {
            WriteBytes(out, source.substr(piece.From, piece.Length));
        } else {
            WriteBytes(out, keywords[static_cast<size_t>(piece.Value)].Value);
        }
    }
    WriteLine(out, "");
}
