#include "grund/SchluesselNachricht.h"

SchluesselNachricht& SchluesselNachricht::shared()
{
    static SchluesselNachricht nachricht;
    return nachricht;
}
