#pragma once

// The ChatGPT login's state.
class ChatGPTAuth {
public:
    // The login is connected: the secret store holds a non-empty refresh token.
    static bool hatRefreshToken();
};
