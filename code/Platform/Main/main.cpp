// The program's entry point; the start-up itself lives in the platform library.
int main()
{
    return 0;
}
