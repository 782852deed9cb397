// The track's sprites, as samples, inputs and hosts change them.
#pragma once

#include "components/sprite/handler.h"

namespace hvml::sprite_handler {

/// Replaces the sprites with those of the key frame.
Error BuildSprites(Handler& handler);
void DisposeSprites(Handler& handler);
void ApplySample(Handler& handler, AtomTree sample);

/// Null when there is none.
Slot* FindSlot(Handler& handler, AtomId spriteId);
/// Sets what an input holds, which no sample then changes.
void Hold(Slot& slot, const SpriteSettings& held);
/// Gives the sprite the image of its index, or the video that stands in for that.
Error ShowImage(const Handler& handler, const Slot& slot);

Error SetSpriteProperty(Handler& handler, int16_t spriteId, int32_t property, void* value);
Error GetSpriteProperty(Handler& handler, int16_t spriteId, int32_t property, void* value);
Error SpriteAtPoint(Handler& handler, uint32_t flags, Point point, int16_t* spriteId);
Error CountSprites(const Handler& handler, int16_t* count);
Error CountImages(const Handler& handler, int16_t* count);
Error GetImageDescription(const Handler& handler, int16_t imageIndex, ImageDescriptionHandle description);
Error GetImageAtomPath(Handler& handler, int16_t spriteId, Handle* link);
Error GetLinkAt(Handler& handler, Point point, Handle* link);

}  // namespace hvml::sprite_handler
