/*
 * Maps the file given as first argument and counts the non-overlapping occurrences of the second
 * in five timed passes, the first of which may also wait for pages to be read from disk.
 */
#include <sys/mman.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <cstdio>
#include <chrono>
int main(int, char** argv){ int fd=open(argv[1],O_RDONLY); struct stat st; fstat(fd,&st); const char* p=(const char*)mmap(0,st.st_size,PROT_READ,MAP_SHARED,fd,0);
 for(int r=0;r<5;++r){ auto t0=std::chrono::steady_clock::now(); size_t n=0; const char* s=p; const char* e=p+st.st_size; size_t L=strlen(argv[2]);
 while(s<e){ const char* f=(const char*)memmem(s,e-s,argv[2],L); if(!f)break; ++n; s=f+L;} printf("%zu hits %.1f ms\n",n,std::chrono::duration<double,std::milli>(std::chrono::steady_clock::now()-t0).count()); } }
