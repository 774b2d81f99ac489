// ruvo [GAME_FOLDER] [Debug/N]: plays the game in GAME_FOLDER (default: the program's folder).
int main() { return 0; }
