// The toolkit demo's form of text fields and rich text: a name field with a
// hint and a clear button, a password field, and paragraphs in each alignment.
#pragma once

#include <memory>

#include "ui/element_form_stack.h"
#include "ui/form.h"

namespace lv {

// Shown over the demo's first form; its "back" button closes it again.
std::unique_ptr<Form> make_demo_edit_form(Properties& properties, ElementFormStack& stack);

}  // namespace lv
