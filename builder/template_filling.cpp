// builder/template_filling.cpp -- a template filled for one page: each
// keyword replaced in turn, everywhere, by its value, as ReplaceAll would
// do one keyword after the other.
//
// Searching the whole template once per keyword and page costs more than
// everything else a page needs. The template is therefore cut once, at the
// places where its keywords are found when every value is taken to be
// opaque; a page then only writes the pieces and its values. That gives the
// same bytes as replacing in turn unless a keyword replaced later could be
// found across or inside a value put in earlier (a title holding
// "PAGEICON", a value ending in " PAGE" next to "ID"), or a value is empty
// and brings two pieces together. Each page's values are checked for that
// first; a page whose values could meet a later keyword is filled by
// replacing in turn.
#include <algorithm>
#include <cstring>

#include "builder/build_state.h"

namespace {

// True when an occurrence of the keyword could overlap the value, whatever
// stands around the value: the keyword holds the value, or the value holds
// the keyword, or the one's end is the other's start. An empty value could
// join the text around it into a keyword.
bool ValueMayMeetKeyword(TextView value, TextView keyword) {
    if (value.empty()) return true;
    // The keyword's occurrence begins m bytes before the value, or where it begins.
    for (size_t m = 0; m < keyword.size(); ++m) {
        if (keyword[m] != value[0]) continue;
        const size_t common = std::min(value.size(), keyword.size() - m);
        if (std::memcmp(value.data(), keyword.data() + m, common) == 0) return true;
    }
    // It begins t bytes after the value's start.
    for (size_t t = value.find(keyword[0], 1); t != TextView::npos;
         t = value.find(keyword[0], t + 1)) {
        const size_t common = std::min(keyword.size(), value.size() - t);
        if (std::memcmp(value.data() + t, keyword.data(), common) == 0) return true;
    }
    return false;
}

bool ValuesStayApart(std::span<const TemplateKeyword> keywords) {
    for (size_t i = 0; i < keywords.size(); ++i) {
        for (size_t j = i + 1; j < keywords.size(); ++j) {
            if (ValueMayMeetKeyword(keywords[i].Value, keywords[j].Keyword)) return false;
        }
    }
    return true;
}

bool PlanFits(const TemplatePlan& plan, const Text& text,
              std::span<const TemplateKeyword> keywords) {
    if (!plan.Made || plan.Source != text || plan.Keywords.size() != keywords.size()) return false;
    for (size_t j = 0; j < keywords.size(); ++j) {
        if (plan.Keywords[j] != keywords[j].Keyword) return false;
    }
    return true;
}

// Cuts the template at each keyword in turn, searching only the template's
// own bytes between the places already cut.
void MakePlan(TemplatePlan& plan, const Text& text, std::span<const TemplateKeyword> keywords) {
    plan.Made = true;
    plan.Source = text;
    plan.Keywords.clear();
    for (const TemplateKeyword& entry : keywords)
        plan.Keywords.emplace_back(entry.Keyword);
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

void WriteFilledTemplate(BuildState& state, TemplatePlan& plan, Text& text,
                         std::span<const TemplateKeyword> keywords, OutputFile& out) {
    if (!out.CountsOpen || out.Failed) return;
    if (!ValuesStayApart(keywords)) {
        for (const TemplateKeyword& entry : keywords)
            ReplaceAllInPlace(text, entry.Keyword, entry.Value, state.Spare);
        WriteLine(out, text);
        return;
    }
    if (!PlanFits(plan, text, keywords)) MakePlan(plan, text, keywords);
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
