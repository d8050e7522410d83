// An executable whose only purpose is to carry (or not carry) version information for the tests.
int main() {
    return 0;
}
