// The start-up's acquisitions, released at the end of the run.
#include "shell/startup_state.h"

#include "ui/wizard.h"

StartupState startup;

void ReleaseStartupResources() {
    FreeWizardPictures();  // the side picture and the wizard's dialog font
    // Released as they were acquired; on Win32 this changes nothing, the image stays mapped.
    HGLOBAL *held[] = {&startup.wizardTemplate, &startup.sharedFileTemplate, &startup.sidePictureResource};
    for (HGLOBAL *resource : held) {
        if (*resource) FreeResource(*resource);
        *resource = nullptr;
    }
}
