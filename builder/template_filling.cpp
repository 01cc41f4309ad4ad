// builder/template_filling.cpp -- a template filled for one page: each
// keyword replaced in turn, everywhere, by its value, as ReplaceAll does
// one keyword after the other.
#include "builder/build_state.h"

void WriteFilledTemplate(BuildState& state, Text& text, std::span<const TemplateKeyword> keywords,
                         OutputFile& out) {
    if (!out.CountsOpen || out.Failed) return;
    for (const TemplateKeyword& entry : keywords)
        ReplaceAllInPlace(text, entry.Keyword, entry.Value, state.Spare);
    WriteLine(out, text);
}
