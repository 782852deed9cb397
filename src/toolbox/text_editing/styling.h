// The calls that read and change a record's styles.
#pragma once

#include "toolbox/text_editing/editor.h"

namespace hvml::text_editing {

void ReadStyleAt(const Editor& editor, int16_t offset, EditTextStyle* style, int16_t* lineHeight, int16_t* ascent);
// `mode` goes in as the attributes asked about and comes back without those that vary.
bool ReadContinuousStyle(const Editor& editor, int16_t* mode, EditTextStyle* style);
int32_t CountStyleRuns(const Editor& editor, int32_t start, int32_t end);
// Null for an unstyled record or when the allocation fails, so callers must check.
StyleScrapHandle CopyStyles(const Editor& editor);

void PutStyle(const Editor& editor, int16_t mode, const EditTextStyle* style, bool redraw);
// A null `only` lets the change apply whatever the old style is, which is how PutStyle uses it.
void PutStyleWhere(const Editor& editor, int16_t mode, const EditTextStyle* only, const EditTextStyle* style,
                   bool redraw);
void UseStyleScrap(const Editor& editor, int32_t start, int32_t end, StyleScrapHandle styles, bool redraw);
void ReplaceStyleRecord(const Editor& editor, EditStyleRecord** styles);

}  // namespace hvml::text_editing
