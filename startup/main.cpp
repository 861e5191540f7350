// The program: reads the command line, makes the host and runs the demo on it.
int main() { return 0; }
