#include "ui/documents/screens.h"

#include "ui/kit/screens.h"

namespace syt::ui {

void RegisterDocumentScreens()
{
}

}  // namespace syt::ui
