// The reference of the start-up figures: a C++ program that prints one line and ends.
#include <iostream>

int main() {
    std::cout << "x" << std::endl;
    return 0;
}
