// builder/template_filling.cpp -- a template filled for one page: each
// keyword replaced in turn, everywhere, by its value, as ReplaceAll does
// one keyword after the other.
//
// A page template is split at its keywords once per build (its plan); each
// page then copies the plan's runs and writes its values between them, and
// the scan of the page's links takes the runs' links from the plan. That
// gives ReplaceAll's bytes as long as no keyword is found across or inside
// a value that an earlier keyword put in, which is looked at for each page
// around its values only.
#include <algorithm>

#include "builder/build_state.h"

void WriteFilledTemplate(Text& text, std::span<const TemplateKeyword> keywords, OutputFile& out,
                         Text& spare) {
    if (!out.CountsOpen || out.Failed) return;
    for (const TemplateKeyword& entry : keywords)
        ReplaceAllInPlace(text, entry.Keyword, entry.Value, spare);
    WriteLine(out, text);
}

namespace {

// Splits every run at the keyword's occurrences, found from left to right
// without overlap as ReplaceAll finds them.
void SplitAtKeyword(TemplatePlan& plan, int keyword, std::vector<TemplatePiece>& split) {
    const TextView key = plan.Keywords[static_cast<size_t>(keyword)];
    split.clear();
    for (const TemplatePiece& piece : plan.Pieces) {
        if (piece.Keyword >= 0 || key.empty()) {
            split.push_back(piece);
            continue;
        }
        const TextView run = TextView(plan.Bytes).substr(piece.Begin, piece.End - piece.Begin);
        size_t from = 0;
        for (size_t at = run.find(key); at != TextView::npos; at = run.find(key, from)) {
            if (at > from)
                split.push_back({piece.Begin + uint32_t(from), piece.Begin + uint32_t(at)});
            split.push_back(
                {piece.Begin + uint32_t(at), piece.Begin + uint32_t(at + key.size()), keyword});
            from = at + key.size();
        }
        if (from < run.size()) split.push_back({piece.Begin + uint32_t(from), piece.End});
    }
    plan.Pieces.swap(split);
}

void MakePlan(TemplatePlan& plan, const CachedFile& file, std::span<const TextView> keywords) {
    plan.File = file.Number;
    ++plan.Version;
    plan.Bytes = file.Bytes;
    plan.Keywords.assign(keywords.begin(), keywords.end());
    plan.Pieces.clear();
    if (!plan.Bytes.empty()) plan.Pieces.push_back({0, uint32_t(plan.Bytes.size())});
    std::vector<TemplatePiece> split;
    for (size_t k = 0; k < plan.Keywords.size(); ++k)
        SplitAtKeyword(plan, static_cast<int>(k), split);
    PlanTemplateLinks(plan);
}

// The bytes of piece p as they stand when keyword k is looked for: a run,
// the value of an earlier keyword, or a later keyword's own text.
TextView StageBytes(const TemplatePlan& plan, std::span<const TemplateKeyword> values, size_t p,
                    int k) {
    const TemplatePiece& piece = plan.Pieces[p];
    if (piece.Keyword < 0) return TextView(plan.Bytes).substr(piece.Begin, piece.End - piece.Begin);
    if (piece.Keyword < k) return values[static_cast<size_t>(piece.Keyword)].Value;
    return plan.Keywords[static_cast<size_t>(piece.Keyword)];
}

// False when the keyword cannot be found across or inside the value,
// whatever stands around it: the value is not empty, holds no keyword,
// lies in none, and neither ends with the keyword's start nor begins with
// its end.
bool ValueMayMeetKeyword(TextView value, TextView key) {
    if (value.empty() || value.find(key) != TextView::npos || key.find(value) != TextView::npos)
        return true;
    const size_t most = std::min(value.size(), key.size() - 1);
    for (size_t n = 1; n <= most; ++n) {
        if (value[value.size() - n] == key[0] && value.substr(value.size() - n) == key.substr(0, n))
            return true;
        if (key[key.size() - n] == value[0] && key.substr(key.size() - n) == value.substr(0, n))
            return true;
    }
    return false;
}

// True when keyword k is found nowhere across or inside the value of piece
// p, in the bytes as they stand when k is looked for.
bool KeywordStaysOutOfValue(const TemplatePlan& plan, std::span<const TemplateKeyword> values,
                            size_t p, int k, Text& window) {
    const TextView key = plan.Keywords[static_cast<size_t>(k)];
    const TextView value = values[static_cast<size_t>(plan.Pieces[p].Keyword)].Value;
    if (!ValueMayMeetKeyword(value, key)) return true;
    const size_t margin = key.size() - 1;
    // The bytes before, up to the margin, gathered backwards piece by piece.
    size_t before = 0;
    size_t first = p;
    while (first > 0 && before < margin)
        before += StageBytes(plan, values, --first, k).size();
    window.clear();
    for (size_t q = first; q < p; ++q)
        window.append(StageBytes(plan, values, q, k));
    if (window.size() > margin) window.erase(0, window.size() - margin);
    const size_t left = window.size();
    window.append(value);
    for (size_t q = p + 1; q < plan.Pieces.size() && window.size() < left + value.size() + margin;
         ++q)
        window.append(StageBytes(plan, values, q, k));
    window.resize(std::min(window.size(), left + value.size() + margin));
    for (size_t at = window.find(key); at != Text::npos; at = window.find(key, at + 1)) {
        if (at < left + value.size() && at + key.size() > left) return false;
    }
    return true;
}

bool PlanFitsValues(const TemplatePlan& plan, std::span<const TemplateKeyword> values,
                    Text& window) {
    const int keywords = static_cast<int>(plan.Keywords.size());
    for (size_t p = 0; p < plan.Pieces.size(); ++p) {
        if (plan.Pieces[p].Keyword < 0) continue;
        for (int k = plan.Pieces[p].Keyword + 1; k < keywords; ++k) {
            if (!KeywordStaysOutOfValue(plan, values, p, k, window)) return false;
        }
    }
    return true;
}

}  // namespace

bool PreparePageTemplate(BuildState& state, TemplatePlan& plan, const Text& path,
                         std::span<const TextView> keywords) {
    const CachedFile* file =
        state.Options.PlanTemplates ? FindCachedFile(state.Cache, path) : nullptr;
    if (file == nullptr) {
        Text& text = state.Room.Template;
        text.clear();  // a template that cannot be read is empty text
        ReadProjectFile(state, path, text);
        return false;
    }
    if (plan.File != file->Number) MakePlan(plan, *file, keywords);
    return true;
}

void WritePageTemplate(BuildState& state, TemplatePlan& plan, bool planned,
                       std::span<const TemplateKeyword> keywords) {
    OutputFile& out = state.PageFile;
    if (!out.CountsOpen || out.Failed) return;
    if (planned && !PlanFitsValues(plan, keywords, state.Room.Window)) {
        state.Room.Template = plan.Bytes;
        planned = false;
    }
    if (!planned) {
        WriteFilledTemplate(state.Room.Template, keywords, out, state.Room.Spare);
        return;
    }
    for (size_t p = 0; p < plan.Pieces.size(); ++p) {
        const TemplatePiece& piece = plan.Pieces[p];
        if (piece.Keyword >= 0) {
            WriteBytes(out, keywords[static_cast<size_t>(piece.Keyword)].Value);
            continue;
        }
        const size_t start = out.PendingUsed;
        WriteBytes(out, TextView(plan.Bytes).substr(piece.Begin, piece.End - piece.Begin));
        NoteWrittenFromPlan(state, plan, static_cast<uint32_t>(p), start);
    }
    WriteBytes(out, "\r\n");
}
