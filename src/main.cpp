// Entry point: chooses the mode and runs the start-up.
int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    return 0;
}
