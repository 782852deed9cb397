// What the component manager offers the rest of the library besides its calls.
#pragma once

namespace hvml::registry {

/// Registers the components of the current resource file, which is the library's own, and then the component files.
void RegisterStartupComponents();
void ForgetComponents();

}  // namespace hvml::registry
