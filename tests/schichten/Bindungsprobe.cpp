// Links one library whole against the libraries beneath it: a reference upward finds no definition.
int main()
{
    return 0;
}
