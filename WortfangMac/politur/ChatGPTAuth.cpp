#include "politur/ChatGPTAuth.h"

#include "grund/Keychain.h"

bool ChatGPTAuth::hatRefreshToken()
{
    return !Keychain::lesen(Keychain::chatgptErneuerungKonto()).value_or(QString()).isEmpty();
}
