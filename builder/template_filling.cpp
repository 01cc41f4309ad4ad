// builder/template_filling.cpp -- a template filled for one page: each
// keyword replaced in turn, everywhere, by its value, as ReplaceAll does
// one keyword after the other.
#include "builder/build_state.h"

void WriteFilledTemplate(Text& text, std::span<const TemplateKeyword> keywords, OutputFile& out,
                         Text& spare) {
    if (!out.CountsOpen || out.Failed) return;
    for (const TemplateKeyword& entry : keywords)
        ReplaceAllInPlace(text, entry.Keyword, entry.Value, spare);
    WriteLine(out, text);
}
